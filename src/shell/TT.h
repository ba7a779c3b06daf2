#pragma once
// The plain sample window of the TTWindow type.
#include "shell/AWindowBase.h"

class TT : public AWindowBase {};
