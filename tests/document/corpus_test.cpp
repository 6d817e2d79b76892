// Project files, packages and settings profiles that once broke their readers (found by the fuzz
// targets, or shaped by hand as an attacker would).
#include "support/corpus.h"

OCTEST_CORPUS(ProjectCorpus, "project", "package", "profile");
