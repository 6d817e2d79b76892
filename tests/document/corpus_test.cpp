// Project files, packages and settings profiles that once broke their readers (found by the fuzz
// targets).
#include "support/corpus.h"

OCTEST_CORPUS(ProjectCorpus, "project", "profile");
