// Where siftcap's data files are, and the session the library opens over them.
#pragma once

#include <string>

#include "netsift/netsift.h"

namespace siftcap {

// The folder named by --data-dir, as it is; without it the installed data folder as configured,
// the same folder found relative to the program (an install moved to another prefix),
// then the program's own folder (the build tree). Empty, with a line for the user in
// error, when none holds both files.
std::string findDataFolder(const std::string& explicitDataDir, std::string& error);

}  // namespace siftcap
