// The test main of the core's folders: a plain application object of the core.
#include "support/octest.h"

#include "services/ocApp.h"

namespace
{
class TestApp : public ocApp
{
};
}  // namespace

int main(int argc, char** argv)
{
    return octest::RunAllTests(argc, argv, new TestApp);
}
