// The web page launcher behind setURL: opens a page about the library with the program
// that the ".html" file association under HKEY_CLASSES_ROOT names.
#pragma once

namespace netsift {

inline constexpr const char* kProductPage = "https://netsift.org/library/";
inline constexpr const char* kMailingListPage = "https://netsift.org/lists/";
inline constexpr const char* kHomePage = "https://netsift.org/";

// 1 the product page, 2 the mailing-list page, any other value the home page.
const char* pageAddress(int page);

// Reads the open command of the extension's class, keeps it up to its first ".exe"
// (lower-cased), appends a blank and pageAddress and starts that command line without
// waiting. Returns nonzero when the process was started; 0 when the association is
// missing or not a string, a string does not fit the 1024-character buffers, or the start
// failed (then "\nCreate process error N" goes to standard output).
int openWebPage(const char* extension, const char* pageAddress);

}  // namespace netsift
