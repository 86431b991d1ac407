/*
 * Loads the image-processing module when its entry points are first asked for and hands out the
 * same table from then on. The folder must therefore be set before the first call to Entries.
 * Unloading is tied to the object's destruction, so function pointers copied from the table must
 * not be used after that.
 */
#include "imaging/image_processing.h"

#include "platform/module.h"

namespace vtdic::imaging {

ImageProcessing::~ImageProcessing() { platform::UnloadModule(m_module); }

const VtImgProcEntries &ImageProcessing::Entries() {
  if (m_loaded)
    return m_entries;
  // Set before the load is tried, so a failed load is not repeated.
  m_loaded = true;
  m_module = m_folder.empty() ? platform::LoadModule(VTIMGPROC_MODULE_NAME)
                              : platform::LoadModuleFrom(m_folder, VTIMGPROC_MODULE_NAME);
  using platform::FindEntry;
  m_entries.applyModalityLut = FindEntry<VtApplyModalityLUT *>(m_module, "V_ApplyModalityLUT");
  m_entries.applyLinearModalityLut =
      FindEntry<VtApplyLinearModalityLUT *>(m_module, "V_ApplyLinearModalityLUT");
  m_entries.applyVoiLut = FindEntry<VtApplyVOILUT *>(m_module, "V_ApplyVOILUT");
  m_entries.applyLinearVoiLut = FindEntry<VtApplyLinearVOILUT *>(m_module, "V_ApplyLinearVOILUT");
  m_entries.getMinMaxVal = FindEntry<VtGetMinMaxVal *>(m_module, "V_GetMinMaxVal");
  m_entries.getLinearVoiLut = FindEntry<VtGetLinearVOILUT *>(m_module, "V_GetLinearVOILUT");
  m_entries.countLutColors = FindEntry<VtCountLUTColors *>(m_module, "V_CountLUTColors");
  return m_entries;
}

} // namespace vtdic::imaging
