// Placeholder until the web page launcher lands: every page refuses to open.
#include "netsift/netsift.h"

extern "C" NETSIFT_API int NETSIFT_CALL setURL(int /*page*/) { return 0; }
