// The numbers of corvane.exe's own resources (the .rc file and the code share them).
#pragma once

#define kProgramIcon 1
#define kProgramLogo 2
