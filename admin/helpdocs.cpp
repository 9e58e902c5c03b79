/*
 * Supplies the help pages and the work-flow steps. Page paths are built from the help subfolder of
 * the program folder. steps() and menuPages() return function-local static lists that are built
 * once on first call and shared by reference. openInBrowser() checks a target before handing it to
 * the desktop launcher, and warns in a message box on either failure. isWebAddress() decides both
 * whether a target needs a file on disk and how the target is shown in messages.
 */
#include "helpdocs.h"

#include "appcontext.h"
#include "prompt.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace helpdocs {

namespace {

// True only for an http or https URL that has a host; a local path parses with some other scheme
// or none, so it fails here and is treated as a file.
bool isWebAddress(const QString& target) {
    const QUrl url(target);
    return (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) && !url.host().isEmpty();
}

}  // namespace

// Each brace list fills Step in declaration order, and trailing fields left out keep their
// defaults. So steps 7 and 8 are modeless and optional, step 10 is optional and scheduling, and
// steps 11 and 12 are scheduling only. Steps 14 and 15 carry two items and a question whose Yes
// opens the first item.
const QList<Step>& steps() {
    // Making the timetable takes three steps (10 to 12): what must sit in a
    // given place is placed by hand, 自动排课 completes the rest, and the
    // clerk adjusts on the workbench.
    static const QList<Step> all = {
        {1, QStringLiteral("第1步：菜单【系统设置 / 系统初始化】-->> 点击[ 一键清空系统中所有数据]"),
         {QStringLiteral("munSet_initialize")}, {}, false, QStringLiteral("系统初始化"),
         QStringLiteral("系统设置 / 系统初始化")},
        {2, QStringLiteral("第2步：菜单【系统设置 / 单位信息设置】（学校名称，显示在窗口标题和打印的课表上）"),
         {QStringLiteral("munSet_danweixx")}, {}, false, QStringLiteral("单位信息"),
         QStringLiteral("系统设置 / 单位信息设置")},
        {3, QStringLiteral("第3步：菜单【系统设置 / 每天排课节数设置】"), {QStringLiteral("munSet_sys_jieshu")}, {}, false,
         QStringLiteral("每天排课节数"), QStringLiteral("系统设置 / 每天排课节数设置")},
        {4, QStringLiteral("第4步：菜单【系统设置 / 年级设置】"), {QStringLiteral("munSet_nianji")}, {}, false,
         QStringLiteral("年级设置"), QStringLiteral("系统设置 / 年级设置")},
        {5, QStringLiteral("第5步：菜单【系统设置 / 学科名称及其禁止排课时间设置】（可只设置学科名称，学科名称与数量任意）"),
         {QStringLiteral("munSetXuke")}, {}, false, QStringLiteral("学科名称设置"),
         QStringLiteral("系统设置 / 学科名称及其禁止排课时间")},
        {6, QStringLiteral("第6步：菜单【数据导入 / 班级任课教师导入】"), {QStringLiteral("munxlsin_bjjs")}, {}, false,
         QStringLiteral("任课教师导入"), QStringLiteral("数据导入 / 班级任课教师导入")},
        {7, QStringLiteral("第7步：菜单【系统设置 / 部分教师禁止排课时间设置】（如行政干部开会时段）（如需要，可选步骤）"),
         {QStringLiteral("munSet_jsnopksj")}, {}, true, QStringLiteral("教师禁排时间"),
         QStringLiteral("系统设置 / 部分教师禁止排课时间"), true},
        {8, QStringLiteral("第8步：菜单【系统设置 / 全校固定课设置】（设置班会课等）（如需要，可选步骤）"),
         {QStringLiteral("munSet_gudingPk")}, {}, true, QStringLiteral("全校固定课"),
         QStringLiteral("系统设置 / 全校固定课设置"), true},
        {9, QStringLiteral("第9步：菜单【数据导入 / 学科应排课时导入】（自动排课按它排课，也用来判断排课是否完成）"),
         {QStringLiteral("munxlsin_xkkeshi")}, {}, false, QStringLiteral("应排课时导入"),
         QStringLiteral("数据导入 / 学科应排课时导入")},
        {10, QStringLiteral("第10步：菜单【排课 / 排课】先手工排好必须排在固定位置的课（如需要，可选步骤）"),
         {QStringLiteral("munPaike")}, {}, false, QStringLiteral("先排固定位置的课"),
         QStringLiteral("排课 / 排课（左击排课）"), true, true},
        {11, QStringLiteral("第11步：菜单【排课 / 自动排课】（F5，软件按各项规则排完其余的课）"),
         {QStringLiteral("munPkAuto")}, {}, false, QStringLiteral("自动排课"), QStringLiteral("排课 / 自动排课（F5）"),
         false, true},
        {12, QStringLiteral("第12步：菜单【排课 / 排课】逐班查看并手工微调课表（自动判断合法性）"),
         {QStringLiteral("munPaike")}, {}, false, QStringLiteral("手工微调"), QStringLiteral("排课 / 排课"), false,
         true},
        {13, QStringLiteral("第13步：菜单【查看与管理 / 各班实际已排课时检索】（判断排课完成情况）"),
         {QStringLiteral("munSetbjxkkeshiView")}, {}, false, QStringLiteral("已排课时检查"),
         QStringLiteral("查看与管理 / 各班实际已排课时检索")},
        {14, QStringLiteral("第14步：菜单【课表打印 / 班级课表打印、教师课表打印】"),
         {QStringLiteral("munPrint_kebiaobj"), QStringLiteral("munPrint_kebiaojs")},
         QStringLiteral("打印班级课表请按“是”，打印教师课表请按“否”"), false, QStringLiteral("课表打印"),
         QStringLiteral("课表打印 / 班级课表、教师课表")},
        {15, QStringLiteral("第15步：菜单【月课时计算 / 月课时统计、查看】（计算课时费）"),
         {QStringLiteral("munSetks_count"), QStringLiteral("munSetks_view")},
         QStringLiteral("月课时统计请按“是”，月课时查看请按“否”"), false, QStringLiteral("月课时统计"),
         QStringLiteral("月课时计算 / 月课时统计、查看")},
    };
    return all;
}

QString folder() { return QDir(app::programDir()).filePath(QStringLiteral("help")); }

QString frontPage() { return QDir(folder()).filePath(QStringLiteral("index.html")); }

// Nothing checks that the page exists: "munSys" gives help/munSys.html under the program folder,
// and openInBrowser reports a missing one.
QString pageOf(const QString& menu) { return QDir(folder()).filePath(menu + QStringLiteral(".html")); }

// Twelve names, built once; the returned reference stays valid for the rest of the program's run.
const QStringList& menuPages() {
    static const QStringList pages = {
        QStringLiteral("munSys"),   QStringLiteral("munImport"), QStringLiteral("munPk"),
        QStringLiteral("munTdk"),   QStringLiteral("munZb"),
        QStringLiteral("munView"),  QStringLiteral("munCount"),  QStringLiteral("munPrint"),
        QStringLiteral("munUser"),  QStringLiteral("munDb"),     QStringLiteral("munHelp"),
        QStringLiteral("munExit"),
    };
    return pages;
}

bool openInBrowser(const QString& target) {
    // A web address skips the file check; a path must name an existing regular file, so a folder
    // is refused as well.
    if (!isWebAddress(target) && !QFileInfo(target).isFile()) {
        ui::warning(QStringLiteral("找不到帮助文件：\r\n%1\r\n\r\n请确认程序文件夹中的 help 文件夹完整。")
                        .arg(QDir::toNativeSeparators(target)),
                    QStringLiteral("提示"));
        return false;
    }
    if (!ui::launcher().openFile(target)) {
        // A web address is shown as given, and a path is shown with the platform's separators.
        ui::warning(QStringLiteral("无法打开浏览器：\r\n%1\r\n\r\n请确认系统中安装了网页浏览器，并设为打开网页的默认程序。")
                        .arg(isWebAddress(target) ? target : QDir::toNativeSeparators(target)),
                    QStringLiteral("提示"));
        return false;
    }
    return true;
}

QString developerLine(const QString& site) {
    // Anything but an http or https address with a host, including an empty site, gets the line
    // that points to the help instead of a site.
    if (isWebAddress(site)) return QStringLiteral("开发：松石工作室    网址：") + site;
    return QStringLiteral("开发：松石工作室    （点击此处打开软件使用帮助）");
}

}  // namespace helpdocs
