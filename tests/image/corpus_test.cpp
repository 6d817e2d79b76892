// Picture files that once broke their readers (found by the fuzz targets).
#include "support/corpus.h"

OCTEST_CORPUS(PictureCorpus, "jpeg", "oci", "png");
