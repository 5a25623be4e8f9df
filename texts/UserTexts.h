#pragma once

#include "texts/UserText.h"

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// Every text the user reads, in the window and in vellora-cli, once each (UTF-8), as Japanese
// users read it. Code names a text only through these constants and fills its places with
// FillText, never by joining pieces. Each constant is read in the language the environment
// chooses: texts/po/<language>.po holds a language's texts, found by the Japanese ones, so that
// a language is a file and no code that shows a text changes; a text added here needs its line
// in each of them. "%1", "%2" ... mark where FillText puts a path, a number or a detail.
namespace vellora::UserTexts {

// Failures that leave a command, in the window and on the command line alike.
inline constexpr UserText OutOfMemory = "ﾒﾓﾘが不足しています。";
inline constexpr UserText InternalError = "ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。";
// In the window, for a command that no control sent (F1's help).
inline constexpr UserText CommandFailed = "ｺﾏﾝﾄﾞの実行に失敗しました。";
// A message followed by what the system said about it.
inline constexpr UserText WithDetail = "%1 (%2)";

// Failed file operations by cause; %1 is the path.
inline constexpr UserText FileErrorGeneric = "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。";
inline constexpr UserText FileErrorNotFound = "%1 が見つかりません。";
inline constexpr UserText FileErrorBadPath = "%1 は無効なﾊﾟｽです。";
inline constexpr UserText FileErrorTooManyOpenFiles = "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。";
inline constexpr UserText FileErrorAccessDenied = "%1 へのｱｸｾｽは拒否されました。";
inline constexpr UserText FileErrorInvalidFile = "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられています。";
inline constexpr UserText FileErrorCurrentFolder = "ｶﾚﾝﾄ ﾃﾞｨﾚｸﾄﾘ %1 は削除できません。";
// The trailing space is part of the text.
inline constexpr UserText FileErrorFolderFull = "%1 を作成できません。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。 ";
inline constexpr UserText FileErrorSeekFailed = "%1 のｼｰｸに失敗しました";
inline constexpr UserText FileErrorHardwareIo = "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。";
inline constexpr UserText FileErrorSharingViolation = "%1 へのｱｸｾｽ中に共有違反が発生しました。";
inline constexpr UserText FileErrorLockViolation = "%1 へのｱｸｾｽ中にﾛｯｷﾝｸﾞ違反が発生しました。";
inline constexpr UserText FileErrorDiskFull = "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。";
inline constexpr UserText FileErrorEndOfFile = "%1 のﾌｧｲﾙの終わりです。";

// File jobs and batches.
// %1 is the path of the file whose head does not match the password.
inline constexpr UserText WrongPassword = "[%1]ﾌｧｲﾙのパスワードが違います";
// A `.VLX` file in a batch whose password code page 932 cannot hold, or that was given no password
// (only identities, for age files); %1 is its path.
inline constexpr UserText LegacyPasswordUnconvertible
    = "[%1]ﾌｧｲﾙ: パスワードにシフトJIS(コードページ932)で表せない文字が含まれているため、変換できません";
inline constexpr UserText LegacyPasswordNeeded = "[%1]ﾌｧｲﾙを開くにはパスワードが必要です";
inline constexpr UserText EncryptionFinished = "暗号化処理が完了しました";
inline constexpr UserText DecryptionFinished = "復号化処理が完了しました";
inline constexpr UserText ShreddingFinished = "シュレッダー処理が完了しました";
inline constexpr UserText NothingSelected = "ファイルが選択されていません";
inline constexpr UserText ShredQuestion = "選択したファイルの削除を行いますか？(undelete不可)";
// The shred question (%1) with the number of files it would destroy (%2).
inline constexpr UserText ShredQuestionCounted = "%1 (%2 個のファイル)";
// Asked before a batch that would replace files already there (%1: how many); the files are
// listed in the details.
inline constexpr UserText ReplaceQuestion = "次のファイルは既にあります。置き換えますか？ (%1 個のファイル)";
// vellora-cli's question for one output already there (%1).
inline constexpr UserText ReplaceOneQuestion = "%1 は既にあります。置き換えますか？";
// vellora-cli's refusal of an output already there (%1) when nobody can be asked.
inline constexpr UserText OutputExists = "%1 は既にあるため処理しません。置き換えるには --force を付けてください。";
// Heads the list of sources that were overwritten but stayed, a path a line after it with why.
inline constexpr UserText SourcesNotRemoved = "次のファイルは 0xFE で上書きしましたが、削除できませんでした:";
// Heads the list of sources left whole, as shredding them would destroy the data of their other
// names; each line is OtherLinksCount.
inline constexpr UserText SourcesWithOtherLinks
    = "次のファイルにはほかの名前 (ハードリンク) があるため、上書きも削除もしていません:";
// %1 is the path, %2 how many other names it has.
inline constexpr UserText OtherLinksCount = "%1 (ほかに %2 個のリンク)";
// A file left as it was because another file (%1 its output's name) came under that name while
// the batch ran, or an earlier file of the batch made it; %2 is the file.
inline constexpr UserText OutputTakenMeanwhile
    = "%1 はほかのファイルが先に作られたため置き換えず、%2 は処理していません。";
// Heads the list of folders whose files were left out because they could not be read.
inline constexpr UserText FoldersNotRead = "次のフォルダは読めなかったため、中のファイルは処理していません:";
// End such a list of files, or of folders, in a message box when it is too long to show; %1 is
// how many are left out.
inline constexpr UserText MoreSourcesNotRemoved = "ほか %1 個のファイル";
inline constexpr UserText MoreFoldersNotRead = "ほか %1 個のフォルダ";

// age files; %1 is the file's path (a key file's, or the key as given, for the key texts).
// A wrong passphrase has WrongPassword's text, as for the legacy files.
inline constexpr UserText AgePassphraseNeeded = "[%1]はパスワードで暗号化された age ファイルです";
inline constexpr UserText AgeNoMatchingIdentity = "[%1]を開ける鍵がありません";
inline constexpr UserText AgeIdentityNeeded
    = "[%1]は鍵で暗号化された age ファイルです。鍵ファイルを vellora-cli --identity で指定してください";
// %2 names the types found.
inline constexpr UserText AgeUnsupportedRecipientType = "[%1]の暗号化の種類(%2)には対応していません";
// %2 is the version the file names.
inline constexpr UserText AgeUnsupportedVersion = "[%1]は対応していない age の版(%2)です";
// %2 is the file's work factor.
inline constexpr UserText AgeWorkFactorTooHigh = "[%1]の scrypt の作業係数 %2 が大きすぎます(22まで)";
inline constexpr UserText AgeNotAgeFile = "[%1]は age ファイルではありません";
inline constexpr UserText AgeEmptyPassphrase = "空のパスワードでは暗号化できません";
inline constexpr UserText AgeInvalidKey = "%1 に age の鍵がありません";
// %2 is the line number.
inline constexpr UserText AgeInvalidKeyLine = "%1 の %2 行目は使える age の鍵ではありません";
// A file changed or cut; %2 is one of the damage texts below.
inline constexpr UserText AgeDamaged = "[%1]は壊れているか改ざんされています(%2)";
inline constexpr UserText AgeAuthenticationFailed = "認証に失敗しました";
inline constexpr UserText AgeHeaderMalformed = "ヘッダーが正しくありません";
inline constexpr UserText AgeArmorMalformed = "テキスト形式が正しくありません";
inline constexpr UserText AgePayloadMalformed = "本文の区切りが正しくありません";
inline constexpr UserText AgeTruncated = "途中で切れています";
inline constexpr UserText AgeTrailingData = "終わりのあとに余分なデータがあります";

// Passwords and text that code page 932 cannot hold.
inline constexpr UserText CodePage932Refusal = "シフトJIS(コードページ932)で表せない文字が含まれています";
inline constexpr UserText PasswordCodePage932Refusal
    = "パスワードにシフトJIS(コードページ932)で表せない文字が含まれているため、変換できません";
inline constexpr UserText ClipboardCodePage932Refusal
    = "クリップボードのテキストにシフトJIS(コードページ932)で表せない文字が含まれているため、変換できません";
inline constexpr UserText TextCodePage932Refusal
    = "テキストにシフトJIS(コードページ932)で表せない文字が含まれているため、変換できません";

// The slot engine that VELLORA_ENGINE forces; %1 is the variable's value.
inline constexpr UserText UnknownEngine
    = "VELLORA_ENGINE=%1 は使えません。portable、avx2、avx512 のいずれかを指定してください。";
inline constexpr UserText EngineNotRunHere = "このﾌﾟﾛｾｯｻは VELLORA_ENGINE=%1 のｴﾝｼﾞﾝを実行できません。";

// The clipboard.
inline constexpr UserText ClipboardNotText = "クリップボードの内容がテキストではありません";
inline constexpr UserText ClipboardTextTooLong = "クリップボードのテキストが長すぎます(32768バイトまで)";
// An armored age text on the clipboard that the passphrase does not open; the clipboard keeps it.
inline constexpr UserText ClipboardWrongPassword = "パスワードが違います。クリップボードはそのままです";
// Stands for the file's path in the other age messages about the clipboard's text.
inline constexpr UserText ClipboardTextName = "クリップボードのテキスト";

// Dialog captions, labels and buttons.
inline constexpr UserText OkButton = "OK";
inline constexpr UserText CancelButton = "ｷｬﾝｾﾙ";
inline constexpr UserText PasswordLabel = "パスワード：";
inline constexpr UserText ConfirmationLabel = "パスワードの確認：";
inline constexpr UserText ConfirmationMismatch = "パスワードの確認とあっていません";
// Also the file-encrypt button's tooltip.
inline constexpr UserText FileEncryptCaption = "ファイルの暗号化";
inline constexpr UserText FileDecryptCaption = "ファイルの復号化";
inline constexpr UserText DeleteSourceBox = "元ファイルの削除";
inline constexpr UserText SelectedFilesLabel = "選択されたファイル";
// In the file-encrypt dialog while the window writes age files.
inline constexpr UserText AgeFormatNote = "age 形式(.age)で暗号化します";
inline constexpr UserText ClipboardEncryptCaption = "クリップボードの暗号化";
inline constexpr UserText ClipboardDecryptCaption = "クリップボードの復号化";
inline constexpr UserText ClipboardContentsLabel = "クリップボードの内容";
// Also the open-file dialog's caption.
inline constexpr UserText FileOpenTip = "ファイルを選択";

// The main window: caption, the buttons' tooltips, About box, help.
inline constexpr UserText MainWindowCaption = "Vellora";
inline constexpr UserText CripLockTip = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ上のﾃｷｽﾄの暗号化";
inline constexpr UserText CripUnlockTip = "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ上の暗号ﾃｷｽﾄの復号化";
inline constexpr UserText FileUnlockTip = "暗号ファイルの復号化";
inline constexpr UserText DeleteTip = "ファイルのシュレッダー";
// Also the help viewer's caption.
inline constexpr UserText HelpTip = "Velloraのヘルプ";
inline constexpr UserText HelpFailed = "ﾍﾙﾌﾟの起動に失敗しました。";
inline constexpr UserText AboutEntry = "ﾊﾞｰｼﾞｮﾝ情報(Vellora) (&A)...";
inline constexpr UserText AboutCaption = "ﾊﾞｰｼﾞｮﾝ情報 Vellora";
// %1 is the About box's form of the version.
inline constexpr UserText AboutVersionLabel = "Vellora Version %1";
// The context menu's checkable entry beside the version entry; %1 is the number of seconds.
inline constexpr UserText ClipboardClearEntry = "復号化したﾃｷｽﾄを %1 秒後にｸﾘｯﾌﾟﾎﾞｰﾄﾞから消去 (&C)";
// The context menu's other checkable entry.
inline constexpr UserText AgeFormatEntry = "ﾌｧｲﾙとｸﾘｯﾌﾟﾎﾞｰﾄﾞを age 形式で暗号化 (&G)";
// %1 is the settings file; followed by what the system said, as WithDetail puts it.
inline constexpr UserText SettingNotSaved = "設定を %1 に保存できませんでした。";

// vellora-cli: prompts and answers on the terminal.
inline constexpr UserText YesNoHint = " [y/N] ";
// Taken as yes beside y and yes.
inline constexpr UserText YesAnswer = "はい";
inline constexpr UserText PasswordEntryCancelled = "パスワードの入力が取り消されました。";
inline constexpr UserText NoTerminalForPassword
    = "パスワードを入力する端末がありません。--password-file FILE か --password-fd N で渡してください。";
inline constexpr UserText NoTerminalForQuestion
    = "確認を求める端末がありません。確かめずに削除するには --yes を付けてください。";

// vellora-cli: password sources; %1 names the source (a path, "--password-fd N" or the terminal).
inline constexpr UserText PasswordUnreadable = "パスワードを読めません: %1";
inline constexpr UserText PasswordSourceEmpty = "パスワードを読めません: %1 は空です。";
// %2 is the longest line that is read, in bytes.
inline constexpr UserText PasswordLineTooLong = "パスワードを読めません: %1 の最初の行が %2 バイトを超えています。";
inline constexpr UserText PasswordHasNul = "パスワードに NUL バイトが含まれています: %1";

// vellora-cli: the run itself.
inline constexpr UserText Interrupted = "中断しました。";
inline constexpr UserText StandardOutputFailed = "標準出力に書き込めません。";
// The standard streams as "-" stands for them, named where a file's path would be.
inline constexpr UserText StandardInputName = "標準入力";
inline constexpr UserText StandardOutputName = "標準出力";

// vellora-cli: bad usage. Each message is followed by UsageHint.
inline constexpr UserText UsageHint = "\n使い方は vellora-cli --help で表示されます。 (See vellora-cli --help.)";
// %1 is the option's name, never its value.
inline constexpr UserText PasswordOnCommandLine
    = "パスワードはコマンドラインでは受け付けません (%1)。コマンドラインの引数はプロセスの一覧 (ps など) "
      "で他の利用者にも見えるためです。端末で入力するか、--password-file FILE または --password-fd N "
      "を使ってください。\nA password is never taken from the command line: it would show in the process list.";
inline constexpr UserText CommandExpected
    = "最初の引数はコマンドです: encrypt, decrypt, shred, clip-encrypt, clip-decrypt";
inline constexpr UserText CommandMissing
    = "コマンドを指定してください: encrypt, decrypt, shred, clip-encrypt, clip-decrypt";
inline constexpr UserText UnknownCommand = "不明なコマンドです: %1";
inline constexpr UserText BadDescriptor = "--password-fd には 0 以上のファイル記述子の番号を指定してください: %1";
inline constexpr UserText TwoPasswordSources
    = "パスワードの読み取り元は --password-file か --password-fd のどちらか一つだけです。";
inline constexpr UserText BadJobCount = "--jobs には 1 から 256 までの数を指定してください: %1";
inline constexpr UserText PasswordFileMissing = "--password-file にはファイルを指定してください。";
inline constexpr UserText UnknownOption = "不明なオプションです: %1";
// %1 is the value given to --format.
inline constexpr UserText UnknownFormat = "--format には age か vlx を指定してください: %1";
inline constexpr UserText AgeOptionWithoutFormat
    = "--armor、--recipient、--recipients-file は --format age と一緒に指定してください。";
inline constexpr UserText RecipientsAndPassword
    = "鍵 (--recipient、--recipients-file) に暗号化するときは --password-file と --password-fd を指定できません。";
inline constexpr UserText OptionTakesNoValue = "このオプションは値を取りません: %1";
inline constexpr UserText OptionValueMissing = "%1 の後に値がありません。";
inline constexpr UserText OptionNotForCommand = "このコマンドでは使えないオプションです: %1";
inline constexpr UserText PathsMissing = "ファイルまたはフォルダを指定してください。";
// "-" stands for standard input and output, which only a command of one input can read.
inline constexpr UserText StreamNotAlone
    = "- (標準入力と標準出力) はほかのファイルやフォルダと一緒には指定できません。";
inline constexpr UserText StreamNotShredded = "標準入力 (-) はシュレッダーできません。";
inline constexpr UserText OutputNeedsOneInput = "--output (-o) は入力のファイルが一つのときだけ使えます。";
// %1 is the folder given as the one input.
inline constexpr UserText OutputOfFolder = "--output (-o) はフォルダには使えません。ファイルを一つ指定してください: %1";
inline constexpr UserText DeleteSourceWithStream = "--delete-source は標準入力や標準出力 (-) とは一緒に使えません。";
inline constexpr UserText PasswordFdIsInput
    = "- で標準入力を読むときは、パスワードを --password-fd 0 (標準入力) からは読めません。";
// Cipher text is binary: written to a terminal it would garble the screen and be lost.
inline constexpr UserText CipherTextToTerminal
    = "暗号文は端末には書き出しません。標準出力をファイルかパイプにつなぐか、--output FILE を指定してください。";
inline constexpr UserText ClipCommandTakesNoPaths
    = "clip-encrypt と clip-decrypt は標準入力を読みます。ファイルは指定できません: %1";

// vellora-cli --version; %1 is the version.
inline constexpr UserText VersionLine = "vellora-cli %1";

// vellora-cli --help: this, then the options as the table of options gives them (each name, then
// its text from OptionHelp... below, a line of the text a line of the help), then HelpAfterOptions.
inline constexpr UserText HelpBeforeOptions = R"(使い方 (usage):
  vellora-cli encrypt [--format age|vlx] [--armor] [--recipient KEY | --recipients-file FILE]... [--delete-source] [--force] [--jobs N] [--password-file FILE | --password-fd N] PATH...
  vellora-cli decrypt [--identity FILE]... [--delete-source] [--force] [--jobs N] [--password-file FILE | --password-fd N] PATH...
  vellora-cli encrypt [--format age|vlx] [--armor] [--recipient KEY | --recipients-file FILE]... [--force] [--password-file FILE | --password-fd N] [--output FILE] PATH|-
  vellora-cli decrypt [--identity FILE]... [--force] [--password-file FILE | --password-fd N] [--output FILE] PATH|-
  vellora-cli shred [--yes] [--jobs N] PATH...
  vellora-cli clip-encrypt [--password-file FILE | --password-fd N] < TEXT > CIPHER
  vellora-cli clip-decrypt [--password-file FILE | --password-fd N] < CIPHER > TEXT
  vellora-cli --help
  vellora-cli --version

コマンド (commands):
  encrypt       各ファイルを暗号化し、名前に ".VLX" を付けたファイルを横に作ります。
                Encrypts each file into a file beside it named with ".VLX" appended.
                --format age では ".age" を付けた age ファイルを作ります (age で開けます)。
                With --format age, writes age files named with ".age" appended.
  decrypt       各ファイル (.VLX と age) を復号化し、名前の最後の "." から後を除いたファイルを
                作ります。形式はファイルの先頭で見分けます。パスワードの違うファイル、開ける
                鍵のない age ファイル、壊れた age ファイルは知らせて飛ばし、次に進みます。
                Decrypts each file, .VLX or age (told by its first bytes), into its name cut
                at the last "."; a file with another password, an age file without a
                matching identity, and a damaged age file are reported and skipped.
  shred         各ファイルを 0xFE で上書きしてから削除します (元に戻せません)。
                端末で確認を求めます。--yes (-y) で確認を省きます。
                Overwrites each file with 0xFE, then deletes it. Asks on the terminal first
                unless --yes is given; without a terminal it refuses to run without --yes.
  clip-encrypt  標準入力のテキストを 16 進数の暗号文にして標準出力に書きます。
                Encrypts the text on standard input into hexadecimal cipher text.
  clip-decrypt  標準入力の 16 進数の暗号文、または age の ASCII armor のテキストを復号化して
                標準出力に書きます (armor のパスワードは入力したとおりの UTF-8 です)。
                Decrypts hexadecimal cipher text on standard input, or an armored age text
                (its password taken as typed, in UTF-8). The hexadecimal cipher text is the
                one the window puts on the clipboard; both use the same clipboard seed, the
                setting seed= of [clipboard] in ~/.config/Vellora/vellora.conf
                ($XDG_CONFIG_HOME/Vellora/vellora.conf), 0x7A3C5E19 when it is not set.
  テキストは UTF-8 で読み書きします (Text is read and written as UTF-8).

PATH の代わりに - を一つだけ指定すると、標準入力を読んで標準出力に書きます。復号化では形式
(.VLX、age、age の ASCII armor) を先頭で見分けます。age は認証できたチャンクだけを書き出し、
壊れたチャンクがあればそこで止まります (終了ステータス 1)。バイナリの暗号文を端末には書き出し
ません (age の ASCII armor は書き出します)。パスワードは --password-file、0 以外の
--password-fd、または端末から読みます。
With - as the only PATH, encrypt and decrypt read standard input and write standard output.
decrypt tells .VLX, age and armored age apart by their first bytes, and writes each chunk of
an age stream only once it is authenticated, stopping at a damaged one (status 1). Binary
cipher text is never written to a terminal (age's armor is), and the password comes from
--password-file, --password-fd other than 0, or the terminal.

PATH にフォルダを指定すると、その下のすべてのファイル ("." で始まる名前を除く) を処理します。
処理はコマンドラインの順に行います。
A folder stands for every file beneath it, except names starting with "."; items are worked
on in command-line order.
端末に出すメッセージでは、名前の中の制御文字を ? で表示します。
On a terminal, control characters in names are shown as ?.

オプション (options):
)";

// The options' texts in vellora-cli --help, each line under the one before, beside the option's names.
inline constexpr UserText OptionHelpDeleteSource = "処理の後で元ファイルを shred と同じ方法で削除します。\n"
                                                   "Shreds each source file after its job.";
inline constexpr UserText OptionHelpFormat
    = "encrypt が作る形式 (既定: vlx)。age は名前に .age を付け、age で開けます。\n"
      "What encrypt writes (default: vlx); age files are named with .age appended.\n"
      "一度の encrypt のファイルは一つのヘッダーを共有し、scrypt の計算は一度だけです。\n"
      "The files of one command share one header: the password's scrypt is paid once.";
inline constexpr UserText OptionHelpArmor
    = "age ファイルをテキスト (ASCII armor) で書きます。 Writes age files as ASCII armor.";
inline constexpr UserText OptionHelpRecipient = "パスワードの代わりに公開鍵 age1... に暗号化します (繰り返し可)。\n"
                                                "Encrypts to the public key instead of a password (repeatable).";
inline constexpr UserText OptionHelpRecipientsFile
    = "FILE の公開鍵 (1 行に一つ) に暗号化します。 Encrypts to FILE's keys.";
inline constexpr UserText OptionHelpIdentity
    = "FILE の秘密鍵 (AGE-SECRET-KEY-1...) で鍵用の age ファイルを開きます (繰り返し可)。\n"
      "--password-* がなければパスワードは求めません。\n"
      "Opens age files made for keys with FILE's identities (repeatable); without\n"
      "--password-*, no password is asked.";
inline constexpr UserText OptionHelpOutput = "出力を FILE に書きます (入力が一つのときだけ)。- なら標準出力です。\n"
                                             "Writes the output to FILE (one input only); - is standard output.\n"
                                             "既にあるファイルの扱いは出力がほかの名前のときと同じです。\n"
                                             "A file already there is treated as for any other output.";
inline constexpr UserText OptionHelpForce
    = "出力の名前のファイルが既にあっても確認せずに置き換えます。それ以外は\n"
      "端末で一つずつ確認し、端末がなければそのファイルを飛ばします (終了状態 1)。\n"
      "Replaces outputs that are already there without asking; otherwise\n"
      "each is asked about on the terminal, or skipped without one (status 1).\n"
      "所有者が読み取り専用にしたファイルは置き換えません。\n"
      "A file that its owner made read-only is never replaced.";
inline constexpr UserText OptionHelpYes = "shred の確認を省きます。 Shreds without asking.";
inline constexpr UserText OptionHelpJobs = "N 個のファイルを同時に処理します (既定: 使えるコアの数)。メッセージと\n"
                                           "結果はいつもコマンドラインの順です。--jobs 1 は一つずつ処理します。\n"
                                           "Works on N files at a time (default: the cores available); messages\n"
                                           "and results still come in command-line order. --jobs 1 takes one\n"
                                           "file after another.";
inline constexpr UserText OptionHelpPasswordFile
    = "FILE の 1 行目 (改行を除く) をパスワードにします。\n"
      "Takes the password from the first line of FILE (without \\n or \\r\\n).";
inline constexpr UserText OptionHelpPasswordFd
    = "開いているファイル記述子 N の 1 行目をパスワードにします。\n"
      "Takes the password from the first line read from descriptor N.\n"
      "空の入力と NUL バイトは拒否します。端末なら表示せずに入力を求めます。\n"
      "An empty input or a NUL byte is refused; a terminal is asked\n"
      "without echo, as below.";
inline constexpr UserText OptionHelpHelp = "この説明を表示します。 Shows this text.";
inline constexpr UserText OptionHelpVersion = "バージョンを表示します。 Shows the version.";

// Ends vellora-cli --help, after its options.
inline constexpr UserText HelpAfterOptions = R"(
パスワード (password):
  どちらの --password-* もなければ、端末 (/dev/tty) で入力を求めます (表示されません)。
  暗号化では確認のためにもう一度入力します。空のパスワードも使えます。
  パスワードをコマンドライン引数で渡すことはできません (--password などは拒否します)。
  引数はプロセスの一覧で他の利用者にも見えるためです。
  age ファイルのパスワードは入力したとおりの UTF-8 で、空のパスワードは使えません。
  Without --password-file or --password-fd the password is asked on the terminal without
  echo, twice for encrypt. age files take it as typed, in UTF-8, and never empty. It is never taken from the command line, where it would show in
  the process list.

終了ステータス (exit status):
  0  すべて完了しました。 Everything was done.
  1  パスワードの違うファイルや開けない age ファイルがあった、ファイルのエラーで処理が止まった、
     読めないフォルダがあった、既にある出力を飛ばした、テキストを変換できなかった、または確認で
     中止しました。
     A file had another password or an age file could not be opened, a file error ended
     the batch, a folder could not be read, an output already there was left alone, a text
     could not be converted, or the prompt was declined.
  2  使い方の誤り、パスワードを読めない、または入力できる端末がありません。
     Bad usage, an unreadable password source, or no terminal to ask on.
  Ctrl-C などのシグナルで中断すると、作りかけの出力を消してからそのシグナルで終わります。
  Interrupted by a signal, it removes the unfinished output and ends by that signal.
)";

// vellora, the window's command line. Each usage message is followed by WindowUsageHint; the
// cli's UnknownOption and OptionValueMissing name the argument.
inline constexpr UserText WindowUsageHint = "\n使い方は vellora --help で表示されます。 (See vellora --help.)";
// %1 is the second of the options.
inline constexpr UserText OneFileCommandOnly = "--encrypt, --decrypt, --shred のどれか一つだけを指定してください: %1";
// %1 is the version.
inline constexpr UserText WindowVersionLine = "vellora %1";
inline constexpr UserText NoDisplay
    = "vellora: ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY もありません)。"
      "デスクトップのセッションで起動するか、vellora-cli を使ってください。\n"
      "vellora: there is no display to show the window on; start it in a desktop session, or use "
      "vellora-cli.";

// vellora --help.
inline constexpr UserText WindowHelpText = R"(使い方 (usage):
  vellora [PATH...]
  vellora --encrypt PATH...
  vellora --decrypt PATH...
  vellora --shred PATH...
  vellora --version
  vellora --help

ウィンドウを開き、PATH をウィンドウにドロップしたときと同じように選択します。
フォルダはその下のすべてのファイル ("." で始まる名前を除く) を表します。
Opens the window with the PATHs selected, as if they were dropped on it; a folder stands for
every file beneath it, except names that start with ".".
PATH がすべて .VLX ファイルなら、--decrypt と同じく復号化を始めます。
When every PATH is a .VLX file, decryption starts as with --decrypt.
同じディスプレイにウィンドウが開いていれば、PATH とコマンドはそのウィンドウに渡されます。
With a window open on the same display, the PATHs and the command are handed to it.

オプション (options):
  --encrypt       ウィンドウが開いたらすぐに PATH の暗号化を始めます。
                  Starts encrypting the PATHs once the window shows.
  --decrypt       ウィンドウが開いたらすぐに PATH の復号化を始めます。
                  Starts decrypting the PATHs once the window shows.
  --shred         ウィンドウが開いたらすぐに PATH の削除 (シュレッダー) の確認を求めます。
                  Asks to shred the PATHs once the window shows.
  --version       バージョンを表示します。 Prints the version.
  --help, -h      この説明を表示します。 Shows this text.
  --              これより後はすべて PATH です。 Everything after it is a PATH.
  Qt のオプション (-platform, -style など) も使えます。 Qt's own options are accepted too.

パスワードは開いたダイアログで入力します。コマンドラインでは受け付けません。
The password is typed in the dialog, never taken from the command line.
ウィンドウのない環境では vellora-cli を使ってください。 Without a desktop, use vellora-cli.

終了ステータス (exit status):
  0  ウィンドウを閉じました、開いているウィンドウに渡しました、または説明を表示しました。
     The window was closed, the PATHs were handed to the open window, or text was shown.
  1  ディスプレイがありません。 There is no display.
  2  使い方の誤り。 Bad usage.
)";

} // namespace vellora::UserTexts

namespace vellora {

// The text with %1 replaced by the first value, %2 by the second and so on, each place filled
// once from the text as written: a value that itself holds "%1" is left as it is.
std::string FillText(std::string_view text, std::initializer_list<std::string_view> values);

// The shred question with the number of files that it would destroy.
std::string ShredQuestionFor(std::size_t fileCount);
// The question before a batch that would replace fileCount files already there.
std::string ReplaceQuestionFor(std::size_t fileCount);

} // namespace vellora
