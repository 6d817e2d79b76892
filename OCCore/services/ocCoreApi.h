// Marks what the core library exports to the program and to extensions.
#pragma once

#define OCCORE_API __attribute__((visibility("default")))
