// PROTOCOL.PTC: the layer names and the 433 templates (loadProtocolFile in data_files.h).
#pragma once

#include "base/little_endian.h"
#include "files/data_files.h"
