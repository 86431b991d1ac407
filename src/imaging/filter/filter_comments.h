// The elements behind the filter's comment numbers.
#ifndef VTDIC_IMAGING_FILTER_FILTER_COMMENTS_H
#define VTDIC_IMAGING_FILTER_FILTER_COMMENTS_H

#include <cstdint>

#include <vtdic/filter.h>

namespace vtdic::imaging {

constexpr int32_t kCommentSeriesNumber = 20;

// Comment number n is kCommentTags[n - VTDIC_COMMENT_FIRST].
constexpr uint32_t kCommentTags[VTDIC_COMMENT_LAST - VTDIC_COMMENT_FIRST + 1] = {
    0x00100010, // Patient's Name
    0x00100020, // Patient ID
    0x00100030, // Patient's Birth Date
    0x00100040, // Patient's Sex
    0x0020000D, // Study Instance UID
    0x00080020, // Study Date
    0x00080030, // Study Time
    0x00080090, // Referring Physician's Name
    0x00080060, // Modality
    0x0020000E, // Series Instance UID
    0x00200011, // Series Number
};

} // namespace vtdic::imaging

#endif
