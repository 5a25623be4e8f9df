/*
 * Checks how FillText puts values into numbered places, and holds the Japanese texts to their
 * exact bytes. Both run as tables of named cases, and a last test joins the two by filling real
 * texts. Nothing here chooses a language, so the expected Japanese needs the source language to be
 * in use when the texts are read. For the pinned table that is when GoogleTest registers its
 * cases, before a test body runs; for the last test it is during the test.
 */
#include "texts/UserTexts.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace vellora {
namespace {

// The name becomes part of the test's name, so it must be unique in its table and hold no spaces
// or punctuation. The views refer to string literals, which last as long as the program.
struct FillCase {
    const char* name;
    std::string_view text;
    std::vector<std::string_view> values;
    std::string filled;
};

// Keeps a failure report to the case's name; the comparison prints the texts themselves.
std::ostream& operator<<(std::ostream& out, const FillCase& fill)
{
    return out << fill.name;
}

class FillTextTest : public ::testing::TestWithParam<FillCase> { };

TEST_P(FillTextTest, FillsEachPlaceFromTheTextAsWritten)
{
    const FillCase& fill = GetParam();
    std::string filled;
    // The braced lists have a length fixed in the source, so the number of values picks the call.
    // The default branch reads the first two values; a row with three needs a case of its own, or
    // its third value would be left out.
    switch (fill.values.size()) {
    case 0:
        filled = FillText(fill.text, {});
        break;
    case 1:
        filled = FillText(fill.text, { fill.values[0] });
        break;
    default:
        filled = FillText(fill.text, { fill.values[0], fill.values[1] });
        break;
    }
    EXPECT_EQ(filled, fill.filled);
}

// In ValueHoldsAMarker, replacing %1 and then %2 over the whole text would give "[z%1] z"; one
// pass over the text as written gives "[%2%1] z". A place beyond the values stays as it is, so %3
// with one value remains "%3". %0, %% and a lone % at the end are ordinary characters, and %% is
// not shortened to one.
INSTANTIATE_TEST_SUITE_P(Places, FillTextTest,
    ::testing::Values(FillCase { "AtTheStart", "%1 が見つかりません。", { "/a b" }, "/a b が見つかりません。" },
        FillCase { "AtTheEnd", "不明なコマンドです: %1", { "x" }, "不明なコマンドです: x" },
        FillCase { "TwiceTheSame", "%1/%1", { "d" }, "d/d" },
        FillCase { "TwoInTurn", "%1 (%2)", { "a", "b" }, "a (b)" },
        FillCase { "TwoInReverse", "%2 <- %1", { "a", "b" }, "b <- a" },
        // A path may hold a marker of its own; it is not filled again.
        FillCase { "ValueHoldsAMarker", "[%1] %2", { "%2%1", "z" }, "[%2%1] z" },
        FillCase { "EmptyValue", "[%1]", { "" }, "[]" },
        FillCase { "PlaceWithoutValue", "%1 and %3", { "a" }, "a and %3" },
        FillCase { "PercentNotAPlace", "100% %0 %% %", { "a" }, "100% %0 %% %" },
        FillCase { "NoPlaces", "OK", {}, "OK" }, FillCase { "EmptyText", "", { "a" }, "" }),
    [](const ::testing::TestParamInfo<FillCase>& fill) { return std::string(fill.param.name); });

// Pairs a constant with a second copy of its wording, typed here independently. The text member
// takes a UserText through its conversion to string_view, so it holds the reading from the moment
// the table was built.
struct PinnedText {
    const char* name;
    std::string_view text;
    std::string_view bytes;
};

// The name points to the constant to look up in texts/UserTexts.h.
std::ostream& operator<<(std::ostream& out, const PinnedText& pinned)
{
    return out << pinned.name;
}

class PinnedTextTest : public ::testing::TestWithParam<PinnedText> { };

// These texts are the ones users and their help documents know; a change to any byte of them
// (a full-width colon, half-width katakana, a trailing space) must be made on purpose.
TEST_P(PinnedTextTest, IsExactlyTheKnownBytes)
{
    // Compares bytes without any Unicode normalisation, so characters that look alike differ:
    // half-width ｶ is EF BD B6, full-width カ is E3 82 AB.
    EXPECT_EQ(GetParam().text, GetParam().bytes);
}

// The texts are pinned unfilled, with %1 still in place. Irregular endings count as well:
// FileErrorFolderFull ends in a space after its full stop, and FileErrorSeekFailed has no full
// stop. The list is kept by hand, so a new constant is not pinned until it gets a row, and a
// deliberate change of wording has to be made here too.
INSTANTIATE_TEST_SUITE_P(Catalogue, PinnedTextTest,
    ::testing::Values(PinnedText { "OutOfMemory", UserTexts::OutOfMemory, "ﾒﾓﾘが不足しています。" },
        PinnedText { "InternalError", UserTexts::InternalError, "ｱﾌﾟﾘｹｰｼｮﾝの内部ｴﾗｰです。" },
        PinnedText { "CommandFailed", UserTexts::CommandFailed, "ｺﾏﾝﾄﾞの実行に失敗しました。" },
        PinnedText { "FileErrorGeneric", UserTexts::FileErrorGeneric, "%1 へのｱｸｾｽ中に予期しないｴﾗｰが発生しました。" },
        PinnedText { "FileErrorNotFound", UserTexts::FileErrorNotFound, "%1 が見つかりません。" },
        PinnedText { "FileErrorBadPath", UserTexts::FileErrorBadPath, "%1 は無効なﾊﾟｽです。" },
        PinnedText { "FileErrorTooManyOpenFiles", UserTexts::FileErrorTooManyOpenFiles,
            "開いているﾌｧｲﾙが多すぎるため %1 を開けませんでした。" },
        PinnedText { "FileErrorAccessDenied", UserTexts::FileErrorAccessDenied, "%1 へのｱｸｾｽは拒否されました。" },
        PinnedText {
            "FileErrorInvalidFile", UserTexts::FileErrorInvalidFile, "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられています。" },
        PinnedText {
            "FileErrorCurrentFolder", UserTexts::FileErrorCurrentFolder, "ｶﾚﾝﾄ ﾃﾞｨﾚｸﾄﾘ %1 は削除できません。" },
        PinnedText { "FileErrorFolderFull", UserTexts::FileErrorFolderFull,
            "%1 を作成できません。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。 " },
        PinnedText { "FileErrorSeekFailed", UserTexts::FileErrorSeekFailed, "%1 のｼｰｸに失敗しました" },
        PinnedText {
            "FileErrorHardwareIo", UserTexts::FileErrorHardwareIo, "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。" },
        PinnedText { "FileErrorSharingViolation", UserTexts::FileErrorSharingViolation,
            "%1 へのｱｸｾｽ中に共有違反が発生しました。" },
        PinnedText {
            "FileErrorLockViolation", UserTexts::FileErrorLockViolation, "%1 へのｱｸｾｽ中にﾛｯｷﾝｸﾞ違反が発生しました。" },
        PinnedText {
            "FileErrorDiskFull", UserTexts::FileErrorDiskFull, "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。" },
        PinnedText { "FileErrorEndOfFile", UserTexts::FileErrorEndOfFile, "%1 のﾌｧｲﾙの終わりです。" },
        PinnedText { "EncryptionFinished", UserTexts::EncryptionFinished, "暗号化処理が完了しました" },
        PinnedText { "DecryptionFinished", UserTexts::DecryptionFinished, "復号化処理が完了しました" },
        PinnedText { "ShreddingFinished", UserTexts::ShreddingFinished, "シュレッダー処理が完了しました" },
        PinnedText { "NothingSelected", UserTexts::NothingSelected, "ファイルが選択されていません" },
        PinnedText { "ShredQuestion", UserTexts::ShredQuestion, "選択したファイルの削除を行いますか？(undelete不可)" },
        PinnedText { "ClipboardNotText", UserTexts::ClipboardNotText, "クリップボードの内容がテキストではありません" },
        PinnedText { "OkButton", UserTexts::OkButton, "OK" },
        PinnedText { "CancelButton", UserTexts::CancelButton, "ｷｬﾝｾﾙ" },
        PinnedText { "PasswordLabel", UserTexts::PasswordLabel, "パスワード：" },
        PinnedText { "ConfirmationLabel", UserTexts::ConfirmationLabel, "パスワードの確認：" },
        PinnedText { "ConfirmationMismatch", UserTexts::ConfirmationMismatch, "パスワードの確認とあっていません" },
        PinnedText { "FileEncryptCaption", UserTexts::FileEncryptCaption, "ファイルの暗号化" },
        PinnedText { "FileDecryptCaption", UserTexts::FileDecryptCaption, "ファイルの復号化" },
        PinnedText { "DeleteSourceBox", UserTexts::DeleteSourceBox, "元ファイルの削除" },
        PinnedText { "SelectedFilesLabel", UserTexts::SelectedFilesLabel, "選択されたファイル" },
        PinnedText { "ClipboardEncryptCaption", UserTexts::ClipboardEncryptCaption, "クリップボードの暗号化" },
        PinnedText { "ClipboardDecryptCaption", UserTexts::ClipboardDecryptCaption, "クリップボードの復号化" },
        PinnedText { "ClipboardContentsLabel", UserTexts::ClipboardContentsLabel, "クリップボードの内容" },
        PinnedText { "FileOpenTip", UserTexts::FileOpenTip, "ファイルを選択" },
        PinnedText { "MainWindowCaption", UserTexts::MainWindowCaption, "Vellora" },
        PinnedText { "CripLockTip", UserTexts::CripLockTip, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ上のﾃｷｽﾄの暗号化" },
        PinnedText { "CripUnlockTip", UserTexts::CripUnlockTip, "ｸﾘｯﾌﾟﾎﾞｰﾄﾞ上の暗号ﾃｷｽﾄの復号化" },
        PinnedText { "FileUnlockTip", UserTexts::FileUnlockTip, "暗号ファイルの復号化" },
        PinnedText { "DeleteTip", UserTexts::DeleteTip, "ファイルのシュレッダー" },
        PinnedText { "HelpTip", UserTexts::HelpTip, "Velloraのヘルプ" },
        PinnedText { "HelpFailed", UserTexts::HelpFailed, "ﾍﾙﾌﾟの起動に失敗しました。" },
        PinnedText { "AboutEntry", UserTexts::AboutEntry, "ﾊﾞｰｼﾞｮﾝ情報(Vellora) (&A)..." },
        PinnedText { "AboutCaption", UserTexts::AboutCaption, "ﾊﾞｰｼﾞｮﾝ情報 Vellora" }),
    [](const ::testing::TestParamInfo<PinnedText>& pinned) { return std::string(pinned.param.name); });

// A plain test beside the parameterised suite of the same name; the prefix Catalogue/ keeps that
// suite's registered name apart from this one.
TEST(PinnedTextTest, FilledTextsReadAsKnown)
{
    // The value "%s" comes through untouched: it is no numbered place, and FillText does not treat
    // it as a printf format. The brackets belong to the text itself.
    EXPECT_EQ(FillText(UserTexts::WrongPassword, { "%s" }), "[%s]ﾌｧｲﾙのパスワードが違います");
    // The version is passed as text, so "2.50" keeps its final zero.
    EXPECT_EQ(FillText(UserTexts::AboutVersionLabel, { "2.50" }), "Vellora Version 2.50");
}

} // namespace
} // namespace vellora
