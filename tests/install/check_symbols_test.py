#!/usr/bin/python3
"""The exported-symbol check catches what it is there for: header parsing, a table of symbols
that must pass or fail, and a real shared object that leaks standard library template code
and an internal function through default visibility."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).parent))
import check_symbols  # noqa: E402

HEADER = """
/* VTDIC_FLAT int V_DicomInComment(void); */
#define VTDIC_FLAT VTDIC_EXTERN_C VTDIC_API
#define LONG_MACRO(x) \\
  VTDIC_FLAT int V_DicomInMacro(x);
class VTDIC_API VDicomDS {
 public:
  uint16_t LoadDS(const char *fileName, uint16_t flags);
};
VTDIC_FLAT _DICOMELEMENT *V_DicomFindFirstElement(VDicomDS *ds, _DICOMELEMENT *element,
                                                  uint32_t tag, unsigned int sameLevel);
VTDIC_FLAT
  unsigned int V_DicomIsIncompleteDS(VDicomDS *dataSet);
"""

FUNCTIONS = {"V_DicomFindFirstElement", "V_DicomIsIncompleteDS"}
CLASSES = {"VDicomDS", "VDicomTree"}

# (raw name, demangled name, expected to pass)
SYMBOLS = [
    ("V_DicomFindFirstElement", "V_DicomFindFirstElement", True),
    ("_ZN8VDicomDS6LoadDSEPKct", "VDicomDS::LoadDS(char const*, unsigned short)", True),
    ("_ZN8VDicomVR7m_InfoVRE", "VDicomVR::m_InfoVR", False),  # a class not declared exported
    ("_ZN10VDicomTree6InsertEv", "VDicomTree::Insert()", True),
    ("_ZTV8VDicomDS", "vtable for VDicomDS", True),
    ("_ZTI8VDicomDS", "typeinfo for VDicomDS", True),
    ("_ZTS8VDicomDS", "typeinfo name for VDicomDS", True),
    ("_ZN13VDicomDSState5ResetEv", "VDicomDSState::Reset()", False),  # internal, similar name
    ("_ZTISt11_Mutex_baseILN9__gnu_cxx12_Lock_policyE2EE",
     "typeinfo for std::_Mutex_base<(__gnu_cxx::_Lock_policy)2>", False),
    ("_ZNSt8__detail18__to_chars_10_implImEEvPcjT_",
     "void std::__detail::__to_chars_10_impl<unsigned long>(char*, unsigned int, unsigned long)",
     False),
    ("_ZN5vtdic6reader11ReadElementEv", "vtdic::reader::ReadElement()", False),
    ("ReadHeader", "ReadHeader", False),  # a C function no header declares
    ("V_DicomInComment", "V_DicomInComment", False),
]


class HeaderParsing(unittest.TestCase):
    def test_declarations(self):
        code = check_symbols.header_code_from_text(HEADER)
        self.assertEqual(check_symbols.declared_functions(code, "VTDIC_FLAT"), FUNCTIONS)
        self.assertEqual(check_symbols.declared_classes(code, "VTDIC_API"), {"VDicomDS"})


class Classification(unittest.TestCase):
    def test_table(self):
        for raw, demangled, passes in SYMBOLS:
            with self.subTest(symbol=demangled):
                found = check_symbols.unexpected([(raw, demangled)], FUNCTIONS, CLASSES)
                self.assertEqual(found == [], passes, found)

    def test_missing_function_and_class(self):
        symbols = [("V_DicomFindFirstElement", "V_DicomFindFirstElement"),
                   ("_ZTV8VDicomDS", "vtable for VDicomDS")]
        self.assertEqual(check_symbols.missing(symbols, FUNCTIONS), ["V_DicomIsIncompleteDS"])
        self.assertEqual(check_symbols.silent_classes(symbols, CLASSES), ["VDicomTree"])


class RealLeak(unittest.TestCase):
    def test_leaks_of_a_built_library_are_reported(self):
        source = """
            #include <memory>
            #include <unordered_map>
            extern "C" __attribute__((visibility("default"))) int V_DicomCount() {
              auto table = std::make_shared<std::unordered_map<unsigned, unsigned>>();
              (*table)[1] = 2;
              return static_cast<int>(table->size());
            }
            namespace vtdic { __attribute__((visibility("default"))) int Internal() { return 1; } }
        """
        with tempfile.TemporaryDirectory() as work:
            library = pathlib.Path(work) / "libleak.so"
            subprocess.run(["g++", "-std=c++20", "-shared", "-fPIC", "-fvisibility=hidden",
                            "-fvisibility-inlines-hidden", "-x", "c++", "-", "-o", str(library)],
                           input=source, text=True, check=True)
            symbols = check_symbols.exported_symbols(library)
        found = check_symbols.unexpected(symbols, {"V_DicomCount"})
        self.assertIn("vtdic::Internal()", found)
        self.assertTrue(any(name.startswith("std::") or " std::" in name for name in found), found)
        self.assertNotIn("V_DicomCount", found)


if __name__ == "__main__":
    unittest.main()
