// The state behind the fixed exports, for tests that load the library the way a host of
// the fixed exports does (data files in the current directory, globalVarsInit).
#pragma once

#include "api/process_state.h"
#include "dissect/field_list.h"
#include "files/data_files.h"

namespace netsift::testing {

inline DataFiles& loadedFiles() { return processState().data; }
inline FieldList& fieldList() { return processState().decoder.fields; }

}  // namespace netsift::testing
