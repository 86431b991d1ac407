/* Compiled as C99: a waveform group built, stored, read back and saved as audio through the
   flat functions, as a C caller uses them. */
#include <stdio.h>
#include <string.h>

#include <vtdic/flat.h>

/* Gives the group one channel with three samples, a label, an offset and an annotation. Results 2
   to 5 tell which step failed, and Check expects exactly these values back. */
static int Build(VDicomWaveformGroup *group) {
  /* Where char is signed the cast stores 200 as -56; the unsigned interpretation set below makes
     Check read it as 200 again. */
  const char samples[3] = {1, 2, (char)200};
  tagDICOMWAVEFORMANNOTATION note;
  VDicomWaveformChannel *channel;

  if (!V_DicomWaveGrpSetSampleInterpretation(group, VTDIC_WAVEFORM_UB) ||
      !V_DicomWaveGrpSetNumberOfSamplesPerChannel(group, 3))
    return 2;
  V_DicomWaveGrpSetSamplingFrequency(group, 8000);
  channel = V_DicomWaveGrpAddChannel(group, VTDIC_APPEND);
  if (!channel || V_DicomChannelSetSamples8(channel, samples, 3) != 3)
    return 3;
  if (!V_DicomChannelSetLabel(channel, "VOICE") || !V_DicomChannelSetOffset(channel, 1, 0.5))
    return 4;
  /* Clears the fields not assigned below, so that none is passed on uninitialised. */
  memset(&note, 0, sizeof note);
  note.size = VTDIC_WAVEFORMANNOTATION_SIZE;
  note.unformattedText = "start";
  return V_DicomChannelAddAnnotation(channel, &note) == VTDIC_OK ? 0 : 5;
}

/* Results 12 to 16 stay apart from the numbers 1 to 10 used by Build and the caller. */
static int Check(VDicomWaveformGroup *group) {
  VDicomWaveformChannel *channel = V_DicomWaveGrpGetChannel(group, 0);
  uint32_t count = 0;
  int32_t *samples;
  double offset = 0;
  if (!channel || V_DicomWaveGrpGetNumberOfChannels(group) != 1)
    return 12;
  samples = V_DicomChannelGetSamples(channel, &count);
  /* The count is tested first, so samples[2] is read only when three samples came back. */
  if (count != 3 || samples[2] != 200)
    return 13;
  if (strcmp(V_DicomChannelGetLabel(channel), "VOICE") != 0 ||
      !V_DicomChannelGetOffset(channel, &offset) || offset != 0.5)
    return 14;
  if (V_DicomChannelGetAnnotationCount(channel) != 1 ||
      strcmp(V_DicomChannelGetAnnotation(channel, 0)->unformattedText, "start") != 0)
    return 15;
  return V_DicomChannelGetWaveformGroup(channel) == group && V_DicomChannelGetIndex(channel) == 0
             ? 0
             : 16;
}

/* 0 on success, else the number of the step that failed. */
int vtdic_c99_waveform(const char *audioPath) {
  VDicomDS *ds = V_DicomCreateDS(NULL);
  VDicomWaveformGroup *group = V_DicomWaveGrpCreate();
  VDicomWaveformGroup *back = V_DicomWaveGrpCreate();
  VDicomWaveformChannel *alone = V_DicomChannelCreate();
  /* Each later step runs only while status is 0, so the first failure is the one returned. */
  int status = !ds || !group || !back || !alone ? 1 : Build(group);
  if (status == 0 && V_DicomAddWaveformGroup(ds, group, 0, VTDIC_APPEND) != VTDIC_OK)
    status = 6;
  if (status == 0 &&
      (V_DicomGetWaveformGroupCount(ds) != 1 || V_DicomGetWaveformGroup(ds, 0, back) != VTDIC_OK))
    status = 7;
  if (status == 0)
    status = Check(back);
  if (status == 0 && (V_DicomWaveGrpSaveAudio(back, audioPath, 0) != VTDIC_OK ||
                      V_DicomWaveGrpLoadAudio(group, audioPath, 0) != VTDIC_OK ||
                      V_DicomWaveGrpGetNumberOfSamplesPerChannel(group) != 3))
    status = 8;
  if (status == 0 &&
      (V_DicomDeleteWaveformGroup(ds, 0, 0) != VTDIC_OK || V_DicomGetWaveformGroupCount(ds) != 0))
    status = 9;
  if (status == 0 && (V_DicomChannelGetWaveformGroup(alone) != NULL ||
                      V_DicomChannelSetSamples8(alone, "a", 1) != 0))
    status = 10;
  /* Reached on every path, also after a failed create, when some of these pointers may be null. */
  V_DicomChannelFree(alone);
  V_DicomWaveGrpFree(back);
  V_DicomWaveGrpFree(group);
  V_DicomFreeDS(ds);
  /* Null is passed on purpose: both functions have to accept it. */
  V_DicomWaveGrpFree(NULL);
  V_DicomChannelFree(NULL);
  return status;
}
