#pragma once
// Registers the service client's component types with the template loader.
#include "service/NetWork.h"
