// What loading and unloading the library does to the dictionaries; also run by the benchmark
// that times a library load.
#ifndef VTDIC_DICTIONARY_LIBRARY_STATE_H
#define VTDIC_DICTIONARY_LIBRARY_STATE_H

namespace vtdic {

// The built-in VR, UID, tag and IOD content; context groups stay empty. 1 on success.
unsigned int LoadDictionaries();
// Empties the IOD tree and has its built-in content built by the first operation on it.
void DeferBuiltinIod();
// Empties all five tables.
void UnloadDictionaries();

} // namespace vtdic

#endif
