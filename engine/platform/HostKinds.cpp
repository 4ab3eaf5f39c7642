#include "HostKinds.h"

ZKT_BEGIN_NAMESPACE

bool xIsRunningAE5 = false;
bool xIsRunningCombustion = false;
bool xIsRunningPRM = false;
bool xIsRunningVKF = false;
bool xIsRunningAVX = false;
bool xIsRunningFCP = false;

ZKT_END_NAMESPACE
