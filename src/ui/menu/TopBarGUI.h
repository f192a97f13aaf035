#pragma once
// Marks the top bar's root; the values are its TopBarElement children.
#include "platform/core/Component.h"

class TopBarGUI : public platform::Component {};
