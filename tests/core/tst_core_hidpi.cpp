// The main window's picture on a high-density screen (scale factor 2).
#include "mdifrm.h"
#include "testkit.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QtTest>

namespace {

// Sum of the differences between neighbouring pixels: soft pictures have less.
double edgeEnergy(const QImage& img) {
    const QImage g = img.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < g.height(); ++y) {
        const uchar* row = g.constScanLine(y);
        for (int x = 1; x < g.width(); ++x) sum += std::abs(int(row[x]) - int(row[x - 1]));
    }
    return sum / (double(g.width()) * g.height());
}

}  // namespace

class CoreHiDpi : public QObject {
    Q_OBJECT
private slots:
    void startPictureStaysSharp();
};

void CoreHiDpi::startPictureStaysSharp() {
    TempSchool school;
    FakeUi fake;
    // The pictures that ship beside the program.
    const QString shipped = QFINDTESTDATA("../../bg/bgliucheng.jpg");
    QVERIFY(!shipped.isEmpty());
    QDir().mkpath(school.dir() + "/bg");
    for (const char* f : {"bgliucheng.jpg", "bgliucheng@2x.jpg"})
        QVERIFY(QFile::copy(QFileInfo(shipped).dir().filePath(f), school.dir() + "/bg/" + f));

    MDIfrm w;
    w.resize(1366, 768);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.devicePixelRatioF(), 2.0);
    const QPixmap pm = w.background(w.devicePixelRatioF());
    QCOMPARE(pm.devicePixelRatio(), 2.0);
    QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(1100, 680));
    QCOMPARE(w.background(1.0).size(), QSize(1100, 680));

    // Where the picture is drawn (centred, fitted to the area).
    QWidget* viewport = w.area()->viewport();
    QSize fit = QSize(1100, 680).scaled(viewport->size() * 0.96, Qt::KeepAspectRatio);
    if (fit.width() > 1100) fit = QSize(1100, 680);
    QRect drawn(QPoint(0, 0), fit);
    drawn.moveCenter(viewport->rect().center());
    const QImage shown = viewport->grab().toImage().copy(QRect(drawn.topLeft() * 2, fit * 2));
    // It has the detail of the sharp picture, not of the ordinary one
    // stretched to twice its pixels.
    const QImage soft = w.background(1.0).toImage().scaled(fit * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage sharp = pm.toImage().scaled(fit * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const double eShown = edgeEnergy(shown), eSoft = edgeEnergy(soft), eSharp = edgeEnergy(sharp);
    qInfo("edge energy: shown %.3f, sharp %.3f, stretched %.3f", eShown, eSharp, eSoft);
    QVERIFY(eShown > eSoft * 1.15);
    QVERIFY(qAbs(eShown - eSharp) < eSharp * 0.1);
    fake.answer({ui::Answer::Yes});
    w.close();
}

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    CoreHiDpi t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_core_hidpi.moc"
