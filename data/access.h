// The access objects of the data files: one accessor and one relation object per file
// and program thread, made when the thread starts and destroyed when it ends.
#pragma once

#include "data/access/thread_access.h"
