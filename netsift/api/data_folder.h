// Where a session finds its data files when the host names no folder.
#pragma once

#include <string>

namespace netsift {

// The installed data folder when it holds both files, else the library's own folder.
std::string defaultDataFolder();

// folder + separator + name; an empty folder is the current directory.
std::string joinPath(const std::string& folder, const char* name);

}  // namespace netsift
