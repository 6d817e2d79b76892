// Project files and packages that once broke their readers (found by the fuzz targets).
#include "support/corpus.h"

namespace
{
class Corpus : public ::testing::TestWithParam<const char*>
{
};

TEST_P(Corpus, EveryKeptInputIsReadOrRefusedWithAMessage)
{
    octest::ReadCorpus(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Projects, Corpus, ::testing::Values("project"));
}  // namespace
