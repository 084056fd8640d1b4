#include "ShellServerFixture.h"

#include "client/masterdata/MasterDataWindows.h"
#include "client/masterdata/RegisterEditor.h"
#include "client/masterdata/RegisterList.h"

namespace qv::client::test {
namespace {

class RegisterTest : public ShellServerTest {};

TEST_F(RegisterTest, Placeholder)
{
    auto session = loggedInSession();
    std::unique_ptr<QWidget> window(createStockCodeWindow(*session, QString()));
    auto *list = qobject_cast<RegisterList *>(window.get());
    ASSERT_TRUE(list);
    const LoadResult r = list->load();
    ASSERT_TRUE(r.ok) << r.message.toStdString();
}

} // namespace
} // namespace qv::client::test
