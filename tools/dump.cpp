// vtdic dump: one line per element, nesting shown by indentation, in the layout DICOM users
// know from other dump tools: tag, VR, value, then after '#' the length, the multiplicity and
// the name.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <vtdic.h>

#include "command.h"
#include "element_text.h"
#include "encoding_text.h"
#include "failure_cause.h"

namespace {

// Loads files one after another and prints each as an indented tree. RunDump gathers options and
// names first, DumpFile loads one file and reports its state, and PrintTree walks the elements,
// handing values to DescribeValue and lines to PrintLine. A stack of open elements gives both the
// indentation and the moment at which a container's end line is due. Elements go to standard
// output, while repairs and failures go to standard error.
constexpr const char *kCommand = "dump";
constexpr uint32_t kItem = VTDIC_TAG(0xFFFE, 0xE000);
constexpr uint32_t kItemEnd = VTDIC_TAG(0xFFFE, 0xE00D);
constexpr uint32_t kSequenceEnd = VTDIC_TAG(0xFFFE, 0xE0DD);
constexpr uint32_t kPixelData = VTDIC_TAG(0x7FE0, 0x0010);
// The column where the '#' part is lined up at level 0; it moves right with the indentation, to 62
// at level 2.
constexpr size_t kCommentColumn = 58;

void PrintHelp() {
  std::printf("usage: vtdic dump [-q] [--raw-text] FILE...\n\n"
              "Prints every element of each file, one line each: tag, VR, value (long values\n"
              "abbreviated), then after '#' the value length (for sequences and items the\n"
              "length they have in the file, u/l: undefined), the number of values and the\n"
              "name from the tag dictionary. Items and the elements of nested data sets are\n"
              "indented one step per level; every item and sequence ends with its delimitation\n"
              "line. Text values are shown in UTF-8, decoded by their Specific Character Set.\n"
              "What the reader repaired (duplicate elements dropped, odd lengths completed,\n"
              "unknown data read as a sequence, damage after the pixel data left out) is\n"
              "reported on standard error in lines that begin with \"W:\".\n"
              "Exit status 1 when a file cannot be loaded, or when it is incomplete (truncated\n"
              "or damaged): what was read is printed, and a message on standard error says so.\n\n"
              "options:\n"
              "  -q           quiet: no warnings\n"
              "  --raw-text   text values as their bytes, '.' for each byte outside printable\n"
              "               ASCII\n");
}

// Characters, not bytes: UTF-8 text values line up with ASCII ones.
size_t CharacterCount(const std::string &text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so the two bytes C3 A9
    // count as one character.
    return (static_cast<uint8_t>(c) & 0xC0) != 0x80;
  }));
}

void PrintLine(uint32_t level, uint32_t tag, const std::string &vr, const std::string &value,
               uint32_t length, uint32_t multiplicity, const std::string &name) {
  std::string line(2 * level, ' ');
  line += TagText(tag) + " " + vr + " " + value;
  // The indentation is part of the line, so it is added to the target width as well. At level 1 a
  // line of 40 characters gets 20 spaces to reach 60; one already that wide gets none and is
  // followed by the single space of the final format.
  if (const size_t width = CharacterCount(line); width < kCommentColumn + 2 * level)
    line.append(kCommentColumn + 2 * level - width, ' ');
  // Large enough for two ten-digit numbers: with the marks, spaces and NUL that is 26 characters.
  char counts[32];
  if (length == VTDIC_UNDEFINED_LENGTH)
    std::snprintf(counts, sizeof counts, "# u/l, %u ", static_cast<unsigned>(multiplicity));
  else
    std::snprintf(counts, sizeof counts, "# %3u, %u ", static_cast<unsigned>(length),
                  static_cast<unsigned>(multiplicity));
  std::printf("%s %s%s\n", line.c_str(), counts, name.c_str());
}

uint32_t CountChildren(VDicomDS &dataSet, _DICOMELEMENT *element) {
  uint32_t count = 0;
  // Passing 1 as the second argument keeps the walk among the direct children; PrintTree passes 0
  // to descend into them.
  for (_DICOMELEMENT *child = dataSet.GetChildElement(element, 1); child != nullptr;
       child = dataSet.GetNextElement(child, 1, 1))
    ++count;
  return count;
}

std::string Plural(uint32_t count, const char *noun) {
  return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

// A container: a sequence, an item holding a data set, or encapsulated pixel data.
void PrintContainer(VDicomDS &dataSet, _DICOMELEMENT *element, uint32_t level) {
  uint32_t children = CountChildren(dataSet, element);
  std::string what;
  std::string vr = VrText(element->vr);
  // The item test comes first because an item is named by its tag alone, whatever it is nested in.
  // Its VR is then shown as "na" instead of the stored code.
  if (element->tag == kItem) {
    what = "(item, " + Plural(children, "element") + ")";
    vr = "na";
  } else if (element->tag == kPixelData) {
    what = "(encapsulated, " + Plural(children, "fragment") + ")";
  } else {
    what = "(sequence, " + Plural(children, "item") + ")";
  }
  // A container's own length field is the undefined length, by the test in IsContainer. The length
  // in the file is asked for separately, so a sequence stored with a defined length shows its
  // number instead of u/l.
  PrintLine(level, element->tag, vr, what, dataSet.GetFileLengthElement(element), 1,
            TagName(element->tag));
}

void PrintEnd(_DICOMELEMENT *container, uint32_t level) {
  bool item = container->tag == kItem;
  uint32_t tag = item ? kItemEnd : kSequenceEnd;
  PrintLine(level, tag, "na", item ? "(end of item)" : "(end of sequence)", 0, 0, TagName(tag));
}

bool IsContainer(const _DICOMELEMENT *element) {
  // The undefined length is what marks a container here. Fragments of defined length are not
  // containers and are printed as values.
  return element->length == VTDIC_UNDEFINED_LENGTH;
}

// Closes the innermost open element: containers end with their delimitation line.
void Close(std::vector<_DICOMELEMENT *> *open) {
  _DICOMELEMENT *element = open->back();
  // Popped before printing, so the remaining size equals the level at which the element was
  // opened: with three open, the innermost began at level 2 and its end line goes there too.
  open->pop_back();
  if (IsContainer(element))
    PrintEnd(element, static_cast<uint32_t>(open->size()));
}

// Walks the tree in pre-order without recursion, so deep nesting costs no stack. Every element
// goes on the ancestor stack; the parent of the next one is always on it.
void PrintTree(VDicomDS &dataSet, bool rawText) {
  std::vector<_DICOMELEMENT *> open;
  for (_DICOMELEMENT *element = dataSet.GetFirstElement(nullptr, 1, 1); element != nullptr;
       element = dataSet.GetNextElement(element, 0, 1)) {
    _DICOMELEMENT *parent = dataSet.GetParentElement(element);
    // Closes everything deeper than the new element's parent. After a sequence, an item and a
    // value at levels 0, 1 and 2, a following top-level element has a null parent, so all three
    // are popped: the value silently, the item with an end line at level 1, the sequence at level
    // 0.
    while (!open.empty() && open.back() != parent)
      Close(&open);
    uint32_t level = static_cast<uint32_t>(open.size());
    // The level is taken before the push, so an element does not count itself. Plain values are
    // pushed too and leave without a line when the next sibling arrives.
    open.push_back(element);
    if (IsContainer(element)) {
      PrintContainer(dataSet, element, level);
      continue;
    }
    ValueText value = DescribeValue(dataSet, element, rawText);
    PrintLine(level, element->tag, VrText(element->vr), value.text, element->length,
              value.multiplicity, TagName(element->tag));
  }
  // Containers that run to the end of the data set have no following element to close them.
  while (!open.empty())
    Close(&open);
}

// The load's repairs as warnings, the way other dump tools give them.
unsigned int PrintRepair(_DICOMELEMENT *element, uint16_t flags, void *) {
  const std::string tag = element ? TagText(element->tag) + ": " : "";
  const char *what = "";
  switch (flags) {
  case VTDIC_REPAIR_DUPLICATE_DROPPED:
    what = "a second element with this tag was dropped";
    break;
  case VTDIC_REPAIR_TRAILING_DATA:
    what = "damaged data after the pixel data was left out";
    break;
  case VTDIC_REPAIR_ODD_LENGTH:
    what = "value of odd length completed to an even length";
    break;
  case VTDIC_REPAIR_UN_AS_SEQUENCE:
    what = "UN of undefined length read as a sequence in implicit VR little endian";
    break;
  default:
    return 1;
  }
  std::fprintf(stderr, "W: %s%s\n", tag.c_str(), what);
  return 1;
}

int DumpFile(const char *name, bool quiet, bool rawText) {
  VDicomDS dataSet;
  // Only while loading: an installed callback makes every later call check its handle.
  if (!quiet)
    dataSet.SetDebugDS(PrintRepair, nullptr);
  const uint16_t result = dataSet.LoadDS(name, 0);
  // Removed before the result is looked at, so it is gone on the failure path as well.
  dataSet.SetDebugDS(nullptr, nullptr);
  if (result != VTDIC_OK)
    return ReportResult(kCommand, name, "cannot load", LoadFailureCause(name, result), result);
  std::printf("# %s: %s\n", name, DescribeEncoding(dataSet).c_str());
  PrintTree(dataSet, rawText);
  // An incomplete file is printed in full as far as it was read and still counts as a failure in
  // the exit status.
  if (!dataSet.IsIncompleteDS())
    return kExitOk;
  std::fflush(stdout); // the message follows the lines it is about
  return ReportProblem(kCommand, name, IncompleteCause(name) + "; shown is what was read");
}

} // namespace

int RunDump(int argc, char **argv) {
  std::vector<const char *> files;
  bool quiet = false;
  bool rawText = false;
  for (int i = 0; i < argc; ++i) {
    if (IsHelpOption(argv[i])) {
      PrintHelp();
      return kExitOk;
    }
    if (std::strcmp(argv[i], "-q") == 0) {
      quiet = true;
      continue;
    }
    if (std::strcmp(argv[i], "--raw-text") == 0) {
      rawText = true;
      continue;
    }
    // A lone "-" passes as a file name. An unknown option ends the run before any file is dumped,
    // as names are merely collected here; for the same reason, options also apply to files named
    // before them.
    if (argv[i][0] == '-' && argv[i][1] != '\0')
      return ReportUsage(kCommand, std::string("unknown option ") + argv[i]);
    files.push_back(argv[i]);
  }
  if (files.empty())
    return ReportUsage(kCommand, "no file given");
  int status = kExitOk;
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0)
      std::printf("\n");
    // A failing file does not stop the rest, and a later success does not reset the status.
    if (DumpFile(files[i], quiet, rawText) != kExitOk)
      status = kExitFailure;
  }
  return status;
}
