#include "screen/text.hpp"
