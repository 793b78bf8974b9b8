#include "design/design_values.hpp"
