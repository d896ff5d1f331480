#include "rtl/PackageLoader.h"
