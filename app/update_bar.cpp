#include "app/update_bar.h"
