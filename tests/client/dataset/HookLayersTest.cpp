// Hook layers: windows push their hooks onto one shared dataset above the data
// module's own, and leave in whatever order they close.
#include "DataSetFixture.h"

#include "client/core/dataset/Field.h"

#include <memory>

namespace qv::client::test {
namespace {

// Stands for a window borrowing the shared dataset: its guard refuses one
// quantity, its events write into the window's own log (freed with it, so a
// call after destruction is a use-after-free the sanitizer reports).
class Window : public QObject {
public:
    Window(DataSet &ds, QString name, double refusedQuantity, QStringList &trace)
        : m_name(std::move(name))
        , m_trace(trace)
    {
        DataSetHooks hooks;
        hooks.beforePost = [this, refusedQuantity](DataSet &d) {
            if (d.fieldByName(u"SL")->asDouble() != refusedQuantity)
                return true;
            d.setAbortMessage(m_name);
            return false;
        };
        hooks.afterPost = [this](DataSet &) {
            m_own->append(QStringLiteral("afterPost"));
            m_trace << m_name;
        };
        hooks.calcFields = [this](DataSet &d) {
            ++*m_calcRuns;
            d.fieldByName(u"cWin")->setValue(m_name);
        };
        ds.pushHooks(this, std::move(hooks));
    }

    QString m_name;
    QStringList &m_trace;
    std::unique_ptr<QStringList> m_own = std::make_unique<QStringList>();
    std::unique_ptr<int> m_calcRuns = std::make_unique<int>(0);
};

class HookLayersTest : public ::testing::TestWithParam<std::array<int, 3>> {
protected:
    void SetUp() override
    {
        source.setTable(QStringLiteral("pLL"), lineFields(), lineRows(3));
        ds.setSource(&source);
        ds.setProviderName(QStringLiteral("pLL"));
        ASSERT_TRUE(ds.addCalculatedField(QStringLiteral("cJE"), FieldType::Double));
        ASSERT_TRUE(ds.addCalculatedField(QStringLiteral("cWin"), FieldType::Text, 10));
        // The data module's own rules: a calculated amount and a quantity check.
        ds.hooks().calcFields = [](DataSet &d) {
            d.fieldByName(u"cJE")->setValue(d.fieldByName(u"SL")->asDouble()
                                            * d.fieldByName(u"DJ")->asDouble());
        };
        ds.hooks().beforePost = [](DataSet &d) {
            if (d.fieldByName(u"SL")->asDouble() >= 0)
                return true;
            d.setAbortMessage(QStringLiteral("module"));
            return false;
        };
        ds.hooks().afterPost = [this](DataSet &) { trace << QStringLiteral("module"); };
        ASSERT_TRUE(ds.open());
        for (int i = 0; i < 3; ++i)
            windows[i] = new Window(ds, QStringLiteral("w%1").arg(i + 1), 100 + i + 1, trace);
    }

    void TearDown() override
    {
        for (Window *w : windows)
            delete w;
    }

    // Posts a quantity on the first row; answers the refusing layer's name, or
    // "" when the post went through.
    QString postQuantity(double quantity)
    {
        ds.first();
        if (!ds.fieldByName(u"SL")->setValue(quantity))
            return QStringLiteral("set failed");
        if (ds.post())
            return QString();
        const QString who = ds.lastError().message;
        ds.cancel();
        return who;
    }

    // Every layer still present refuses its quantity and sees the post; the
    // gone ones do neither.
    void expectOnly(const QStringList &open)
    {
        for (int i = 0; i < 3; ++i) {
            const QString name = QStringLiteral("w%1").arg(i + 1);
            EXPECT_EQ(postQuantity(100 + i + 1), open.contains(name) ? name : QString()) << name.toStdString();
        }
        EXPECT_EQ(postQuantity(-1), QStringLiteral("module")) << "the module's own guard stays";
        trace.clear();
        EXPECT_EQ(postQuantity(4), QString());
        EXPECT_EQ(trace, QStringList{QStringLiteral("module")} + open) << "events run in every layer, oldest first";
        EXPECT_DOUBLE_EQ(ds.fieldByName(u"cJE")->asDouble(), 10.0) << "the module's calculated field survives";
        EXPECT_EQ(ds.fieldByName(u"cWin")->asString(), open.isEmpty() ? QString() : open.last())
            << "the newest window calculates last";
        EXPECT_EQ(ds.hookLayerCount(), open.size());
    }

    MemoryDataSource source;
    DataSet ds{QStringLiteral("Ll")};
    QStringList trace;
    std::array<Window *, 3> windows{};
};

TEST_P(HookLayersTest, WindowsCloseInAnyOrder)
{
    QStringList open{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")};
    expectOnly(open);
    for (int which : GetParam()) {
        delete windows[which - 1];
        windows[which - 1] = nullptr;
        open.removeOne(QStringLiteral("w%1").arg(which));
        expectOnly(open);
    }
}

INSTANTIATE_TEST_SUITE_P(CloseOrders, HookLayersTest,
                         ::testing::Values(std::array<int, 3>{1, 2, 3}, std::array<int, 3>{3, 2, 1},
                                           std::array<int, 3>{2, 1, 3}),
                         [](const auto &info) {
                             return QStringLiteral("Close%1%2%3")
                                 .arg(info.param[0]).arg(info.param[1]).arg(info.param[2])
                                 .toStdString();
                         });

TEST_F(HookLayersTest, AWindowMayCloseFromInsideAnEvent)
{
    // The second window's event closes itself and the first window while the
    // layers are being run; the third still hears the same post.
    DataSetHooks closer;
    closer.afterPost = [this](DataSet &) {
        delete windows[1];
        delete windows[0];
        windows[1] = windows[0] = nullptr;
    };
    ds.pushHooks(windows[1], closer);
    EXPECT_EQ(ds.hookLayerCount(), 4);
    trace.clear();
    EXPECT_EQ(postQuantity(4), QString());
    EXPECT_EQ(trace, (QStringList{QStringLiteral("module"), QStringLiteral("w1"), QStringLiteral("w2"),
                                  QStringLiteral("w3")}));
    expectOnly({QStringLiteral("w3")});
}

TEST_F(HookLayersTest, SingleHandlersComeFromTheNewestLayerThatHasOne)
{
    ds.hooks().requiredMessage = [](const Field &) { return QStringLiteral("module"); };
    auto owner = std::make_unique<QObject>();
    DataSetHooks mine;
    mine.requiredMessage = [](const Field &) { return QStringLiteral("window"); };
    ds.pushHooks(owner.get(), mine);
    ds.pushHooks(windows[2], DataSetHooks()); // newer, but without a message

    Field *bz = ds.fieldByName(u"BZ");
    bz->setRequired(true);
    ds.first();
    ASSERT_TRUE(bz->setValue(QString()));
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.lastError().message, QStringLiteral("window"));

    owner.reset();
    EXPECT_FALSE(ds.post());
    EXPECT_EQ(ds.lastError().message, QStringLiteral("module")) << "back to the module's text";
    ds.cancel();
}

TEST_F(HookLayersTest, SavingAndRestoringTheModuleHooksLeavesTheLayersAlone)
{
    {
        ScopedHooks borrowed(ds);
        ds.hooks().afterPost = nullptr;
        trace.clear();
        EXPECT_EQ(postQuantity(4), QString());
        EXPECT_EQ(trace, (QStringList{QStringLiteral("w1"), QStringLiteral("w2"), QStringLiteral("w3")}));
    }
    EXPECT_EQ(ds.removeHooks(windows[1]), 1);
    EXPECT_EQ(ds.removeHooks(windows[1]), 0);
    expectOnly({QStringLiteral("w1"), QStringLiteral("w3")});
}

} // namespace
} // namespace qv::client::test
