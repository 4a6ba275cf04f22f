// The Sync window against a real Radicale: settings saved, "Sync now" runs
// and shows the summary, the password stays out of the folder, and the
// window answers while a slow server is asked.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/sync_window.h"
#include "items/appointment_file.h"
#include "items/sync_state.h"
#include "store/data_files.h"
#include "sync/background_sync.h"
#include "sync/password.h"
#include "sync/setup.h"
#include "tests/sync/radicale.h"
#include "tests/sync/relay.h"
#include "ui/seams.h"

namespace quorvel {
namespace {

using testing::Radicale;
using testing::Relay;

class SyncWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.failure().isEmpty()) << server_.failure().toStdString();
    ASSERT_TRUE(dir_.isValid());
    files_.SetDataDir(dir_.path());
    ASSERT_EQ(files_.OpenDataFiles(), store::OpenResult::kOpened);
    store::Operation op(files_);
    ASSERT_TRUE(
        AddAppointment(op, Appointment{QStringLiteral("20270412-1"), QStringLiteral("Team lunch"),
                                       QStringLiteral("12:00"), QStringLiteral("13:00"), false,
                                       QString(), QString()})
            .stored());
    ASSERT_TRUE(op.Commit().stored());
    SetMessageSink([this](const QString& text) { messages_ << text; });
    runner_ = std::make_unique<sync::BackgroundSync>(files_);
    window_ = std::make_unique<SyncWindow>(files_, *runner_);
    window_->show();
  }
  void TearDown() override { SetMessageSink({}); }

  template <typename T>
  T* Child(const char* name) {
    T* found = window_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  void Fill(const QUrl& url, const QString& password) {
    Child<QLineEdit>("Server")->setText(url.toString());
    Child<QLineEdit>("User name")->setText(server_.user());
    Child<QLineEdit>("Password")->setText(password);
  }
  bool Idle() { return Child<QPushButton>("Save")->isEnabled(); }
  QString Status() { return Child<QLabel>(sync_names::kStatus)->text(); }

  Radicale server_;
  QTemporaryDir dir_;
  store::DataFiles files_;
  QStringList messages_;
  std::unique_ptr<sync::BackgroundSync> runner_;
  std::unique_ptr<SyncWindow> window_;
};

TEST_F(SyncWindowTest, EveryControlHasARoleANameAndAKeyboardPath) {
  for (QWidget* w : window_->findChildren<QWidget*>()) {
    if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window_.get())) continue;
    if (w->parentWidget() && w->parentWidget()->focusProxy() == w) continue;
    if (qobject_cast<QComboBox*>(w->parentWidget())) continue;  // the box's own line edit
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_FALSE(w->accessibleName().isEmpty());
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->role(), QAccessible::NoRole);
    EXPECT_TRUE(w->focusPolicy() & Qt::TabFocus);
  }
  // Tab reaches every control, from the server address to Close.
  QStringList order;
  QWidget* w = Child<QLineEdit>("Server");
  for (int i = 0; i < 40 && w; ++i, w = w->nextInFocusChain()) {
    if (w->focusPolicy() & Qt::TabFocus) {
      order << (qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget()->objectName()
                                                            : w->objectName());
    }
  }
  for (const char* name : {"Server", "User name", "Password", "Find calendars", "Calendar",
                           "Address book", "Sync automatically", "Save", "Sync now", "Close"}) {
    EXPECT_TRUE(order.contains(QString::fromLatin1(name))) << name;
  }
}

TEST_F(SyncWindowTest, SavesSettingsSyncsAndKeepsThePasswordOutOfTheFolder) {
  Fill(server_.url(), server_.password());
  QTest::mouseClick(Child<QPushButton>("Save"), Qt::LeftButton);
  EXPECT_FALSE(Idle());  // the server is asked; the buttons wait
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 60000));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  const auto state = sync::LoadState(files_);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->settings.server, server_.url());
  EXPECT_EQ(state->settings.user, server_.user());
  EXPECT_TRUE(state->settings.calendar.isValid());  // made on the empty account
  EXPECT_TRUE(state->settings.address_book.isValid());
  EXPECT_EQ(Child<QComboBox>("Calendar")->currentText(), state->settings.calendar.toString());

  QSignalSpy progress(runner_.get(), &sync::BackgroundSync::Progress);
  QSignalSpy finished(runner_.get(), &sync::BackgroundSync::Finished);
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(finished.wait(60000) || finished.count() == 1);
  EXPECT_EQ(Status(), QStringLiteral("Sync done: 0 received, 1 sent."));
  EXPECT_GT(progress.count(), 0);
  EXPECT_TRUE(Idle());
  EXPECT_TRUE(Child<QPushButton>("Sync now")->isEnabled());

  QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains(server_.password().toUtf8()))
        << it.filePath().toStdString();
  }

  // A wrong password: the summary says so and nothing is changed.
  Child<QLineEdit>("Password")->setText(QStringLiteral("wrong"));
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle() && !messages_.isEmpty(); }, 60000));
  EXPECT_TRUE(messages_.back().contains(QStringLiteral("refused the user name or password")))
      << messages_.back().toStdString();
}

TEST_F(SyncWindowTest, AnswersWhileASlowServerIsAsked) {
  Relay slow(server_.url(), Relay::Options{700, 0});
  ASSERT_TRUE(slow.url().isValid());
  Fill(slow.url(), server_.password());
  // The interface thread must keep running: a timer ticking every 20 ms
  // never waits long.
  QElapsedTimer since_tick;
  since_tick.start();
  qint64 longest_gap = 0;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout,
                   [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
  ticker.start(20);
  QElapsedTimer took;
  took.start();
  QTest::mouseClick(Child<QPushButton>("Find calendars"), Qt::LeftButton);
  EXPECT_FALSE(Child<QPushButton>("Find calendars")->isEnabled());
  EXPECT_EQ(Child<QProgressBar>(sync_names::kProgress)->maximum(), 0);  // busy, moving
  EXPECT_EQ(Status(), QStringLiteral("Asking the server…"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 120000));
  EXPECT_GT(took.elapsed(), 1400);  // several slow answers were waited for…
  EXPECT_LT(longest_gap, 400);      // …without the window stopping
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Found "))) << Status().toStdString();
}

TEST_F(SyncWindowTest, StopEndsARunningSyncAndTheNextOneFinishes) {
  for (int i = 1; i <= 40; ++i) {
    ASSERT_TRUE(AddAppointment(
                    files_, Appointment{QStringLiteral("20270413-%1").arg(i),
                                        QStringLiteral("Slot %1").arg(i), QStringLiteral("09:00"),
                                        QStringLiteral("09:30"), false, QString(), QString()})
                    .stored());
  }
  Relay slow(server_.url(), Relay::Options{400, 0});
  ASSERT_TRUE(slow.url().isValid());
  Fill(slow.url(), server_.password());
  QPushButton* stop = Child<QPushButton>("Stop sync");
  EXPECT_FALSE(stop->isEnabled());  // nothing to stop yet
  QSignalSpy finished(runner_.get(), &sync::BackgroundSync::Finished);
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return Status().startsWith(QStringLiteral("Sending changes… ")); }, 120000))
      << Status().toStdString();
  EXPECT_TRUE(stop->isEnabled());
  EXPECT_FALSE(Child<QPushButton>("Sync now")->isEnabled());
  EXPECT_TRUE(stop->text().contains(QLatin1Char('&')));  // Alt and a letter while it runs
  QTest::mouseClick(stop, Qt::LeftButton);
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_EQ(Status(), QStringLiteral("Stopping…"));
  ASSERT_TRUE(finished.wait(30000) || finished.count() == 1);
  EXPECT_EQ(Status(), QStringLiteral("Sync stopped. Nothing was lost: the next sync finishes what "
                                     "this one began."));
  EXPECT_TRUE(Idle());
  EXPECT_FALSE(stop->isEnabled());
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();

  // Again: the rest goes, nothing twice.
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 120000));
  EXPECT_TRUE(Status().startsWith(QStringLiteral("Sync done: 0 received,")))
      << Status().toStdString();
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 3; }, 120000));
  EXPECT_EQ(Status(), QStringLiteral("Sync done: 0 received, 0 sent."));
  sync::DavClient phone(server_.url(), server_.user(), server_.password());
  const auto state = sync::LoadState(files_);
  ASSERT_TRUE(state);
  sync::DavError error;
  // The saved calendar is on the relay's port; the phone asks the server itself.
  const auto members =
      phone.ListMembers(server_.url().resolved(QUrl(state->settings.calendar.path())), &error);
  ASSERT_TRUE(members) << error.Message().toStdString();
  EXPECT_EQ(members->size(), 41u);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Runs only inside a session with a secret store (the sync_keychain test
// starts gnome-keyring for it); elsewhere it is skipped.
TEST_F(SyncWindowTest, KeychainKeepsThePasswordAndNoFileHoldsIt) {
  if (!qEnvironmentVariableIsSet("QUORVEL_KEYRING_SESSION")) {
    GTEST_SKIP() << "needs the secret store session of the sync_keychain test";
  }
  qunsetenv(sync::kPasswordVariable);
  // Directly: stored, read back, replaced; another account has none.
  const QUrl elsewhere(QStringLiteral("https://dav.example.org/dav/"));
  EXPECT_TRUE(
      sync::StorePassword(elsewhere, QStringLiteral("bob"), QStringLiteral("first")).isNull());
  EXPECT_TRUE(
      sync::StorePassword(elsewhere, QStringLiteral("bob"), QStringLiteral("sëcond")).isNull());
  const sync::PasswordLookup bob = sync::ReadPassword(elsewhere, QStringLiteral("bob"));
  EXPECT_TRUE(bob.ok()) << bob.error.toStdString();
  EXPECT_EQ(bob.password, QStringLiteral("sëcond"));
  const sync::PasswordLookup carol = sync::ReadPassword(elsewhere, QStringLiteral("carol"));
  EXPECT_FALSE(carol.ok());
  EXPECT_TRUE(carol.error.contains(QStringLiteral("No password is saved")))
      << carol.error.toStdString();
  // A password an older version left inside an address in Sync.dat moves
  // into the store and out of the file.
  {
    QTemporaryDir old_folder;
    store::DataFiles old_files;
    old_files.SetDataDir(old_folder.path());
    ASSERT_EQ(old_files.OpenDataFiles(), store::OpenResult::kOpened);
    sync::SyncState state;
    state.settings.server = QUrl(QStringLiteral("https://dave:old-s3cret@dav.example.org/dav/"));
    store::Operation op(old_files);
    sync::SaveState(old_files, op, state);
    ASSERT_TRUE(op.Commit().stored());
    EXPECT_TRUE(
        sync::MoveLoginOutOfAddresses(old_files).contains("into the desktop's secret store"));
    const sync::PasswordLookup dave = sync::ReadPassword(elsewhere, QStringLiteral("dave"));
    EXPECT_EQ(dave.password, QStringLiteral("old-s3cret")) << dave.error.toStdString();
    EXPECT_EQ(sync::LoadState(old_files)->settings.user, QStringLiteral("dave"));
    QFile file(old_folder.filePath(QStringLiteral("Sync.dat")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("old-s3cret"));
    EXPECT_TRUE(sync::MoveLoginOutOfAddresses(old_files).isNull());
  }

  // Through the window: saved with the settings, then used with the box empty.
  Fill(server_.url(), server_.password());
  QTest::mouseClick(Child<QPushButton>("Save"), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Idle(); }, 60000));
  EXPECT_EQ(Status(), QStringLiteral("Settings saved."));
  EXPECT_TRUE(messages_.isEmpty()) << messages_.join('\n').toStdString();
  Child<QLineEdit>("Password")->clear();
  QSignalSpy finished(runner_.get(), &sync::BackgroundSync::Finished);
  QTest::mouseClick(Child<QPushButton>("Sync now"), Qt::LeftButton);
  ASSERT_TRUE(finished.wait(60000) || finished.count() == 1);
  EXPECT_EQ(Status(), QStringLiteral("Sync done: 0 received, 1 sent."));
  // Neither the folder nor the home (where the keyring keeps its file) holds it.
  for (const QString& folder : {dir_.path(), qEnvironmentVariable("HOME")}) {
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      QFile file(it.next());
      if (!file.open(QIODevice::ReadOnly)) continue;
      const QByteArray bytes = file.readAll();
      EXPECT_FALSE(bytes.contains(server_.password().toUtf8())) << it.filePath().toStdString();
      EXPECT_FALSE(
          bytes.contains(QByteArray(reinterpret_cast<const char*>(server_.password().utf16()),
                                    server_.password().size() * 2)))
          << it.filePath().toStdString();
    }
  }
}

}  // namespace
}  // namespace quorvel
