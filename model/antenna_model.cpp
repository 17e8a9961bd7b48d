#include "antenna_model.h"
