#pragma once
#include "AppState.h"
#include "CommandTable.h"
