#pragma once
// Everything a module needs to register its component types with their configured fields.
#include "host/ComponentRegistry.h"
#include "host/FieldCodecs.h"
