// The browser's icons on a screen of pixel ratio 2: drawn at twice the pixels, not a
// 16 x 16 picture blown up.
#include "ui/browser/Browser.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Set before main makes the QApplication (BrowserTestMain.cpp): every screen at ratio 2.
[[maybe_unused]] const bool ScreensAtRatio2 = qputenv("QT_SCALE_FACTOR", "2");

QImage Pixels(const QPixmap &pixmap) {
  return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixmap the icon gives for a 16 x 16 place at ratio 2 is the one drawn for ratio 2.
void ExpectDrawnAtRatio2(const QIcon &icon, const QPixmap &drawn, int line) {
  const QPixmap shown = icon.pixmap(QSize(16, 16), 2.0);
  EXPECT_EQ(shown.devicePixelRatio(), 2.0) << "line " << line;
  EXPECT_EQ(shown.size(), QSize(32, 32)) << "line " << line;
  EXPECT_EQ(Pixels(shown), Pixels(drawn)) << "line " << line;
}

class BrowserAtRatio2 : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(Temp.isValid());
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("sub")));
    Saved = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(Temp.path()));
  }
  void TearDown() override { QDir::setCurrent(Saved); }

  QTemporaryDir Temp;
  QString Saved;
};

TEST_F(BrowserAtRatio2, FolderIconsAreDrawnAtTwiceThePixels) {
  TDirectoryListBox folders;
  folders.show();
  QApplication::processEvents();
  ASSERT_EQ(folders.devicePixelRatio(), 2.0);
  ASSERT_GE(folders.count(), 2);
  for (int row = 0; row < folders.count(); ++row) {
    const auto kind =
        static_cast<TFolderLineKind>(folders.item(row)->data(BrowserRole::Kind).toInt());
    ExpectDrawnAtRatio2(folders.item(row)->icon(), FolderPixmap(kind, 2.0), row);
  }
  // Drawn, not scaled: a blown-up 16 x 16 picture is not the same.
  EXPECT_NE(Pixels(FolderPixmap(TFolderLineKind::flOpen, 2.0)),
            Pixels(FolderPixmap(TFolderLineKind::flOpen, 1.0).scaled(32, 32)));
}

TEST_F(BrowserAtRatio2, DriveIconsAreDrawnAtTwiceThePixels) {
  TDriveComboBox drives;
  drives.SetVolumeSource(FixedVolumes({{"/", "ext4", "/dev/vda", ""},
                                       {"/media/ann/stick", "vfat", "/dev/sdb1", ""},
                                       {"/mnt/dvd", "udf", "/dev/sr0", ""},
                                       {"/mnt/net", "nfs", "srv:/x", ""},
                                       {"/mnt/ram", "ramfs", "ramfs", ""}}));
  drives.show();
  QApplication::processEvents();
  ASSERT_EQ(drives.count(), 5);
  for (int i = 0; i < drives.count(); ++i) {
    const auto type = static_cast<TDriveType>(drives.itemData(i, BrowserRole::Kind).toInt());
    ExpectDrawnAtRatio2(drives.itemIcon(i), DrivePixmap(type, 2.0), i);
  }
}

} // namespace
