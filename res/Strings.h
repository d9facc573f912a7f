#pragma once

// The program's string table: every text the user sees, and the fixed names the program
// looks for, once. Sources are UTF-8; widgets take these through QString::fromUtf8.
namespace Strings {

// Product and application
inline constexpr char ProductName[] = "Corvantis";                 // string 57344, the application title
inline constexpr char AboutVersion[] = "Corvantis 2.0";
inline constexpr char AboutNotice[] = "版权所有 (C) 2026 Corvantis 信息服务中心。保留所有权利。";
inline constexpr char ProfileOrganization[] = "应用程序向导生成的本地应用程序";
inline constexpr char RecentFileSection[] = "Recent File List";
inline constexpr char RecentFileEntry[] = "File%1";                 // File1 ... File4
inline constexpr char DocTemplate[] = "Quorvel\n\nQuorvel\n\n\nQuorvel.Document\nQuorvel.Document"; // string 128
inline constexpr char OpenDialogTitle[] = "Open";
inline constexpr char OpenDialogFilter[] = "All Files (*.*)";
inline constexpr char SaveAsDialogTitle[] = "Save As";
inline constexpr char UntitledDocument[] = "Untitled";
inline constexpr char CreateDocumentFailed[] = "Failed to create empty document.";
inline constexpr char OpenDocumentFailed[] = "Failed to open document.\n%1\n%2";      // path, reason
inline constexpr char SaveDocumentFailed[] = "Failed to save document.\n%1\n%2";      // path, reason
inline constexpr char SocketInitFailed[] = "Windows 套接字初始化失败。";                    // string 104
inline constexpr char OleInitFailed[] = "OLE 初始化失败。请确保 OLE 库是正确的版本。";     // string 100

// Files beside the program
inline constexpr char CredentialsFileName[] = "data.dat";
inline constexpr char LoginBackgroundFile[] = "Res/LoginBG.bmp";
inline constexpr char ErrorPageRelative[] = "./error";

// Login dialog
inline constexpr char LoginButton[] = "登 录";
inline constexpr char QuitButton[] = "ButtonQuit";
inline constexpr char ForgotPasswordButton[] = "忘记密码";
inline constexpr char CannotLoginButton[] = "无法登陆";
inline constexpr char ContactServiceButton[] = "联系客服";
inline constexpr char PromptInitial[] = "请输入账号";
inline constexpr char PromptAccount[] = "请输入帐号信息！";             // 帐 on purpose, as the product has it
inline constexpr char PromptPassword[] = "请输入账号密码！";
inline constexpr char PromptLoginHover[] = "点击登录咨询信息中心";
inline constexpr char PromptWelcome[] = "欢迎使用Corvantis";
inline constexpr char AccountLengthRejected[] = "账号名长度0~20字符！";
inline constexpr char PasswordLengthRejected[] = "密码长度0~18字符！";
inline constexpr char ForgotPasswordPath[] = "/getpwd";
inline constexpr char CannotLoginPath[] = "/services";
inline constexpr char ContactServicePath[] = "/contact_us";

// Remembered credentials: the name of the password key in the desktop's keyring
inline constexpr char KeyringItemLabel[] = "Quorvel 记住密码所用的密钥";
// On stderr when a key file that cannot be trusted is moved out of the way: path, reason, new path.
inline constexpr char KeyFileSetAside[] = "Quorvel: %s cannot be used (%s); it is kept as %s and a new key is made\n";

// Login worker (message boxes)
inline constexpr char LoginMessageCaption[] = "信息提示";
inline constexpr char LoginCallFailed[] = "尝试连接服务器超时，请与客服联系！";
inline constexpr char LoginRejected[] = "未通过服务器验证，请检查帐号、密码！";
inline constexpr char LoginError[] = "登录错误！";
inline constexpr char VersionError[] = "版本错误";

// Browser window
inline constexpr char ErrorPageMissing[] = "缺少客户端文件，请重新下载客户端";
inline constexpr char FrameBaseTitle[] = "Quorvel";
inline constexpr char TitleSeparator[] = " - ";
inline constexpr char AddressDialogCaption[] = "URL";
inline constexpr char OkButton[] = "确定";
inline constexpr char CancelButton[] = "取消";
inline constexpr char IndicatorCaps[] = "CAP";                      // string 59137
inline constexpr char IndicatorNum[] = "NUM";                       // string 59138
inline constexpr char IndicatorScroll[] = "SCRL";                   // string 59139
inline constexpr char IdleMessage[] = "就绪";                       // string 57345, never shown: the status bar replaces it

} // namespace Strings
