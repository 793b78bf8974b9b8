#include "picture/picture.hpp"
