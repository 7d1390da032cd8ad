// SYSTEM.BIN: the numbered name tables (loadNameFile in data_files.h).
#pragma once

#include "base/little_endian.h"
#include "files/data_files.h"
