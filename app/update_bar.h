// The window's progress bar, drawn by the program.
#pragma once
