#pragma once

#include <QString>

// The program's string table: every text the user sees, and the fixed names the program
// looks for, once. The texts are UTF-8 bytes, kept as they are for the code that wants bytes
// (file names, the keyring, standard error); Qt code takes them through fixedText below.
namespace Strings {

// Product and application
inline constexpr char ProductName[] = "Corvantis"; // string 57344, the application title
inline constexpr char AboutVersion[] = "Corvantis 2.0";
inline constexpr char AboutNotice[] = "版权所有 (C) 2026 Corvantis 信息服务中心。保留所有权利。";
// The About dialog as screen readers say it
inline constexpr char AboutDialogName[] = "关于 Corvantis";
inline constexpr char AboutDialogDescription[] = "程序的版本和版权信息";
inline constexpr char AboutIconName[] = "程序图标";
inline constexpr char AboutOkDescription[] = "关闭关于对话框";
inline constexpr char ProfileOrganization[] = "应用程序向导生成的本地应用程序";
inline constexpr char RecentFileSection[] = "Recent File List";
inline constexpr char RecentFileEntry[] = "File%1"; // File1 ... File4
inline constexpr char DocTemplate[] =
    "Quorvel\n\nQuorvel\n\n\nQuorvel.Document\nQuorvel.Document"; // string 128
inline constexpr char OpenDialogTitle[] = "打开";
inline constexpr char OpenDialogFilter[] = "所有文件 (*)"; // names without a dot too
inline constexpr char SaveAsDialogTitle[] = "另存为";
inline constexpr char UntitledDocument[] = "Untitled";
inline constexpr char CreateDocumentFailed[] = "Failed to create empty document.";
inline constexpr char OpenDocumentFailed[] = "Failed to open document.\n%1\n%2"; // path, reason
inline constexpr char SaveDocumentFailed[] = "Failed to save document.\n%1\n%2"; // path, reason
inline constexpr char SocketInitFailed[] = "Windows 套接字初始化失败。"; // string 104
inline constexpr char OleInitFailed[] = "OLE 初始化失败。请确保 OLE 库是正确的版本。"; // string 100

// The command line: standard output and standard error, in English as programs answer there.
// The program's name is the launcher's.
inline constexpr char CommandLineHelp[] =
    "Usage: quorvel [OPTION]... [FILE]\n"
    "Logs in to the Corvantis subscription portal and shows the portal in a window of its own.\n"
    "A FILE given is opened as the document.\n"
    "\n"
    "  -h, --help              show this help and exit\n"
    "  -v, --version           show the version and exit\n"
    "      --webEngineArgs ... the rest of the line goes to the browser engine\n"
    "\n"
    "Qt's own options (-platform, -style, -reverse, ...) are taken as well.\n"
    "The hosts and the CA file come from the environment (QUORVEL_LOGIN_HOST,\n"
    "QUORVEL_PORTAL_HOST, QUORVEL_CA_FILE), then ~/.config/quorvel/quorvel.conf, then\n"
    "/etc/quorvel/quorvel.conf. See quorvel(1).\n";
inline constexpr char CommandLineVersion[] = "quorvel %1\n"; // the version
inline constexpr char CommandLineRefused[] =
    "quorvel: %1\nTry 'quorvel --help' for more information.\n"; // the parser's reason

// Files beside the program
inline constexpr char CredentialsFileName[] = "data.dat";
inline constexpr char LoginBackgroundFile[] = "Res/LoginBG.bmp";
// The same drawn at twice the size, for screens scaled by more than 1
inline constexpr char LoginBackgroundFile2x[] = "Res/LoginBG@2x.bmp";
inline constexpr char ErrorPageRelative[] = "./error";
// Put there by the installation only (packaging/CMakeLists.txt writes it).
inline constexpr char InstallationFile[] = "installation.ini";

// Login dialog
inline constexpr char LoginButton[] = "登 录";
inline constexpr char QuitButton[] = "ButtonQuit";
inline constexpr char ForgotPasswordButton[] = "忘记密码";
inline constexpr char CannotLoginButton[] = "无法登陆";
inline constexpr char ContactServiceButton[] = "联系客服";
inline constexpr char PromptInitial[] = "请输入账号";
inline constexpr char PromptAccount[] = "请输入帐号信息！"; // 帐 on purpose, as the product has it
inline constexpr char PromptPassword[] = "请输入账号密码！";
inline constexpr char PromptLoginHover[] = "点击登录咨询信息中心";
inline constexpr char PromptWelcome[] = "欢迎使用Corvantis";
inline constexpr char AccountLengthRejected[] = "账号名长度0~20字符！";
inline constexpr char PasswordLengthRejected[] = "密码长度0~18字符！";
inline constexpr char ForgotPasswordPath[] = "/getpwd";
inline constexpr char CannotLoginPath[] = "/services";
inline constexpr char ContactServicePath[] = "/contact_us";
inline constexpr char PromptLoggingIn[] = "正在登录…";
inline constexpr char PromptLoggingInSlowly[] = "正在登录…（服务器响应较慢）";
inline constexpr char PromptRememberedUnreadable[] = "无法读取记住的密码，请重新输入";

// Login dialog: what screen readers say of it and of its controls (name, then description)
inline constexpr char LoginDialogName[] = "Corvantis 登录";
inline constexpr char LoginDialogDescription[] = "输入账号和密码，登录 Corvantis 订阅信息服务门户";
inline constexpr char AccountName[] = "账号";
inline constexpr char AccountDescription[] = "登录所用的账号，最多 20 个字节";
inline constexpr char PasswordName[] = "密码";
inline constexpr char PasswordDescription[] = "账号的密码，最多 18 个字节";
inline constexpr char RememberName[] = "记住密码";
inline constexpr char RememberDescription[] = "登录成功后记住账号和密码，下次启动时自动填入";
inline constexpr char LoginButtonName[] = "登录";
inline constexpr char LoginButtonDescription[] = "用输入的账号和密码登录";
inline constexpr char QuitButtonName[] = "退出";
inline constexpr char QuitButtonDescription[] = "不登录，退出程序";
inline constexpr char PromptName[] = "提示";
inline constexpr char PromptDescription[] = "登录对话框的提示和错误信息";
inline constexpr char ForgotPasswordDescription[] = "在浏览器中打开找回密码的网页";
inline constexpr char CannotLoginDescription[] = "在浏览器中打开登录帮助的网页";
inline constexpr char ContactServiceDescription[] = "在浏览器中打开联系客服的网页";

// Remembered credentials: the name of the password key in the desktop's keyring
inline constexpr char KeyringItemLabel[] = "Quorvel 记住密码所用的密钥";
// On stderr when a key file that cannot be trusted is moved out of the way: path, reason, new path.
inline constexpr char KeyFileSetAside[] =
    "Quorvel: %s cannot be used (%s); it is kept as %s and a new key is made\n";

// Login worker (message boxes)
inline constexpr char LoginMessageCaption[] = "信息提示";
inline constexpr char LoginCallFailed[] = "尝试连接服务器超时，请与客服联系！";
inline constexpr char LoginRejected[] = "未通过服务器验证，请检查帐号、密码！";
inline constexpr char LoginError[] = "登录错误！";
inline constexpr char VersionError[] = "版本错误";
inline constexpr char LoginMessageDescription[] = "登录的结果";
// A setting the login or a portal page needs cannot be used; the line that says where and why
// follows on a line of its own. Nothing has been sent.
inline constexpr char SettingUnusable[] = "设置有误，请与管理员联系：";

// Browser window
inline constexpr char ErrorPageMissing[] = "缺少客户端文件，请重新下载客户端";
inline constexpr char TitleSeparator[] = " - ";
inline constexpr char AddressDialogCaption[] = "URL";
// The address dialog as screen readers say it
inline constexpr char AddressDialogName[] = "打开网址";
inline constexpr char AddressDialogDescription[] = "输入要在门户窗口中打开的网址";
inline constexpr char AddressFieldName[] = "网址";
inline constexpr char AddressFieldDescription[] = "要打开的网页地址";
inline constexpr char AddressOkDescription[] = "打开输入的网址";
inline constexpr char AddressCancelDescription[] = "不打开，关闭对话框";
inline constexpr char OkButton[] = "确定";
inline constexpr char CancelButton[] = "取消";
inline constexpr char IndicatorCaps[] = "CAP"; // string 59137
inline constexpr char IndicatorNum[] = "NUM"; // string 59138
inline constexpr char IndicatorScroll[] = "SCRL"; // string 59139
inline constexpr char IdleMessage[] =
    "就绪"; // string 57345, never shown: the status bar replaces it

// Portal window: new windows, downloads, printing, prompts, find and zoom
inline constexpr char ExternalLinkQuestion[] =
    "网站 %2 想用您电脑上的其他程序打开“%1:”链接：\n%3\n\n要打开吗？"; // scheme, origin, address
inline constexpr char ExternalLinkQuestionEmbedded[] =
    "此网页中嵌入的内容想用您电脑上的其他程序打开“%1:”链接：\n%2\n\n要打开吗？"; // scheme, address
inline constexpr char OpenButton[] = "打开";
inline constexpr char DontOpenButton[] = "不打开";
inline constexpr char SaveDownloadTitle[] = "保存文件";
inline constexpr char DownloadFallbackName[] = "下载";
inline constexpr char DownloadsWindowTitle[] = "下载";
inline constexpr char DownloadProgressKnown[] = "%1 / %2（%3%）"; // sizes, percent
inline constexpr char DownloadProgressUnknown[] = "已下载 %1"; // size
inline constexpr char DownloadBytesKnown[] = "%1 / %2 字节"; // exact byte counts
inline constexpr char DownloadBytesUnknown[] = "%1 字节";
inline constexpr char DownloadDone[] = "下载完成（%1）"; // size
inline constexpr char DownloadCancelled[] = "已取消";
inline constexpr char DownloadFailed[] = "下载失败：%1"; // reason
inline constexpr char DownloadFailedUnknown[] = "原因不明（代码 %1）"; // the engine's number
inline constexpr char DownloadFileFailed[] = "无法写入文件";
inline constexpr char DownloadFileAccessDenied[] = "没有权限在该文件夹中保存文件";
inline constexpr char DownloadFileNoSpace[] = "磁盘空间不足";
inline constexpr char DownloadFileNameTooLong[] = "文件名或路径太长";
inline constexpr char DownloadFileTooLarge[] = "文件太大，该磁盘无法保存";
inline constexpr char DownloadFileVirusInfected[] = "文件含有病毒";
inline constexpr char DownloadFileTransientError[] = "文件暂时无法写入（同时打开的文件可能太多）";
inline constexpr char DownloadFileBlocked[] = "文件被本机的安全策略阻止";
inline constexpr char DownloadFileSecurityCheckFailed[] = "文件未通过安全检查";
inline constexpr char DownloadFileTooShort[] = "已下载的部分不完整，无法继续";
inline constexpr char DownloadFileHashMismatch[] = "文件与之前下载的部分不一致";
inline constexpr char DownloadNetworkFailed[] = "网络错误";
inline constexpr char DownloadNetworkTimeout[] = "网络超时";
inline constexpr char DownloadNetworkDisconnected[] = "网络已断开";
inline constexpr char DownloadNetworkServerDown[] = "服务器已停止响应";
inline constexpr char DownloadNetworkInvalidRequest[] = "下载地址无效";
inline constexpr char DownloadServerFailed[] = "服务器出错";
inline constexpr char DownloadServerBadContent[] = "服务器上没有该文件";
inline constexpr char DownloadServerUnauthorized[] = "服务器要求登录";
inline constexpr char DownloadServerCertProblem[] = "服务器的证书有问题";
inline constexpr char DownloadServerForbidden[] = "服务器拒绝访问该文件";
inline constexpr char DownloadServerUnreachable[] = "无法连接服务器";
inline constexpr char DownloadServerNoRange[] = "服务器不支持从中断处继续下载";
inline constexpr char DownloadServerContentLengthMismatch[] = "连接在文件传完之前中断";
inline constexpr char DownloadServerCrossOriginRedirect[] = "下载地址被转到了其他网站";
inline constexpr char DownloadCrash[] = "程序在下载时出错";
inline constexpr char DownloadCancelButton[] = "取消下载";
inline constexpr char DownloadRetryButton[] = "重试";
inline constexpr char DownloadOpenButton[] = "打开";
inline constexpr char DownloadShowInFolderButton[] = "在文件夹中显示";
inline constexpr char DownloadsRunningQuestion[] = "下载尚未完成，仍要退出吗？";
inline constexpr char QuitAnywayButton[] = "退出";
inline constexpr char DontQuitButton[] = "不退出";
inline constexpr char CloseButton[] = "关闭";
inline constexpr char PrintPreviewTitle[] = "打印预览";
inline constexpr char DesktopCannotOpenFile[] =
    "无法打开“%1”：您的电脑上没有能打开它的程序，或者该程序出错了。"; // path
inline constexpr char DesktopCannotOpenLink[] =
    "无法打开“%1”：您的电脑上没有能打开这个地址的程序，或者该程序出错了。\n\n您可以复制这个地址，在浏览器或其他程序中打开。"; // address
inline constexpr char CopyAddressButton[] = "复制地址";
inline constexpr char SignInTitle[] = "需要登录";
inline constexpr char SignInSite[] = "网站 %1 要求您登录。"; // origin
inline constexpr char SignInProxy[] = "代理服务器 %1 要求您登录。"; // host
inline constexpr char SignInRealm[] = "该网站的提示：“%1”"; // the realm, shortened
inline constexpr char SignInUser[] = "用户名：";
inline constexpr char SignInPassword[] = "密码：";
inline constexpr char SignInButton[] = "登录";
inline constexpr char CertificateWarning[] =
    "%1 的安全证书有问题：%2\n\n您的连接可能不安全，有人可能正在冒充该网站窃取您的信息。"; // origin, problem
inline constexpr char CertificateContinueNote[] = "\n\n仅在您确知该网站可信时才继续访问。";
inline constexpr char CertificateBack[] = "返回（推荐）";
inline constexpr char CertificateContinue[] = "继续访问";
inline constexpr char CertificateCommonNameInvalid[] = "证书上的名称与网站地址不符";
inline constexpr char CertificateDateInvalid[] = "证书已过期或尚未生效";
inline constexpr char CertificateAuthorityInvalid[] = "证书不是由受信任的机构颁发的";
inline constexpr char CertificateRevoked[] = "证书已被吊销";
inline constexpr char CertificateWeak[] = "证书使用的加密算法或密钥不够安全";
inline constexpr char CertificateOther[] = "证书无效（%1）"; // the engine's description
inline constexpr char PermissionQuestion[] = "是否允许 %1 %2？"; // origin, what
inline constexpr char PermissionNotifications[] = "向您显示通知";
inline constexpr char PermissionLocation[] = "获取您的位置";
inline constexpr char PermissionMicrophone[] = "使用您的麦克风";
inline constexpr char PermissionCamera[] = "使用您的摄像头";
inline constexpr char PermissionCameraMicrophone[] = "使用您的摄像头和麦克风";
inline constexpr char PermissionMouseLock[] = "锁定您的鼠标指针";
inline constexpr char PermissionScreen[] = "录制您的屏幕";
inline constexpr char PermissionScreenAudio[] = "录制您的屏幕和声音";
inline constexpr char PermissionClipboard[] = "读取和更改您的剪贴板";
inline constexpr char PermissionLocalFonts[] = "使用您电脑上安装的字体";
inline constexpr char AllowButton[] = "允许";
inline constexpr char DenyButton[] = "拒绝";
inline constexpr char FindPlaceholder[] = "在页面中查找";
inline constexpr char FindPrevious[] = "上一个";
inline constexpr char FindNext[] = "下一个";
inline constexpr char FindMatches[] = "%1/%2"; // active match, matches
inline constexpr char FindNoMatch[] = "无匹配";
inline constexpr char RepostQuestion[] =
    "此页面是您提交表单后得到的。重新加载会再次提交表单（例如再次付款或下单）。\n\n要再次提交吗？";
inline constexpr char RepostButton[] = "再次提交";
inline constexpr char PrintQuestion[] = "此网页要求打印。";
inline constexpr char ScriptDialogBlock[] = "阻止此网页再显示对话框";
inline constexpr char FullScreenNotice[] = "%1 已进入全屏模式\n按 Esc 键退出全屏"; // origin
inline constexpr char PopupsLimited[] = "此网页打开的窗口过多，已阻止它再打开新窗口";

// What a screen reader says of the portal window's controls (their names and descriptions)
inline constexpr char AccessibleToolBar[] = "工具栏";
inline constexpr char AccessibleStatusBar[] = "状态栏";
inline constexpr char AccessibleStatusMessage[] = "状态";
inline constexpr char AccessibleStatusMessageDescription[] = "指向链接时显示链接的地址";
inline constexpr char AccessibleCapsLock[] = "大写锁定";
inline constexpr char AccessibleNumLock[] = "数字锁定";
inline constexpr char AccessibleScrollLock[] = "滚动锁定";
inline constexpr char AccessibleLockOn[] = "%1：开"; // the key's name
inline constexpr char AccessibleLockOff[] = "%1：关";
inline constexpr char AccessibleLockDescription[] = "该键是否已打开";
inline constexpr char AccessibleFindBar[] = "在页面中查找";
inline constexpr char AccessibleFindText[] = "查找内容";
inline constexpr char AccessibleFindTextDescription[] =
    "输入要在页面中查找的文字；Enter 查找下一个，Shift+Enter 查找上一个，Esc 关闭";
inline constexpr char AccessibleFindMatches[] = "匹配结果";
inline constexpr char AccessibleFindPreviousDescription[] = "查找上一个匹配项（Shift+Enter）";
inline constexpr char AccessibleFindNextDescription[] = "查找下一个匹配项（Enter）";
inline constexpr char AccessibleFindCloseDescription[] = "关闭查找栏（Esc）";
inline constexpr char AccessibleDownloadsDescription[] =
    "本次运行中的所有下载，最新的在最上面（Ctrl+J）";
inline constexpr char AccessibleDownloadProgress[] = "下载进度";
inline constexpr char AccessibleDownloadStatus[] = "下载状态";
inline constexpr char AccessibleSignInUser[] = "用户名";
inline constexpr char AccessibleSignInPassword[] = "密码";
inline constexpr char AccessibleSignInDescription[] = "该网站或代理服务器要求的用户名和密码";

} // namespace Strings

// A text of the table above as a QString: the one place that says the table is UTF-8.
inline QString fixedText(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The message for a setting that cannot be used: the fixed text, then the problem's line as the
// settings give it (UTF-8).
inline QString settingUnusableText(const QByteArray &problem)
{
    return fixedText(Strings::SettingUnusable) + QLatin1Char('\n') + QString::fromUtf8(problem);
}
