/*
 * Keeps the tool's texts in a constant table compiled into the program and answers lookups from
 * it. Each row pairs a base number with four texts, and a text's place in its row is the offset
 * added to the base, so the order of the columns has to match the values of the UI language.
 * Nothing here asks for the current language: LoadLocalizedString has already added the offset
 * when its request arrives. The single lookup and the listing of the whole table read the same
 * rows, so a changed wording reaches both. The rows are never written to, and no set-up call is
 * needed first.
 */
#include "configbackup/tool/tool_string_table.h"
#include "configbackup/tool/tool_strings.h"

#include "sysinfo/commons/string_rows.h"

namespace orvyn::configbackup {
namespace {

// By UI language: Japanese, English, German, French.
using StringRow = sysinfo::StringRow<4>;

// clang-format off
constexpr StringRow kStringTable[] = {
    {IDS_INFO_BACKUP,
     {u"設定をバックアップするには、「バックアップ」をクリックし、バックアップファイルを保存するフォルダーを選択してください。",
      u"To back up your settings, click \"Backup\" and select a folder to store your backup file.",
      u"Um deine Einstellungen zu sichern, klicke auf „Backup“ und wähle einen Ordner, in dem die Backup-Datei gespeichert werden soll.",
      u"Pour sauvegarder vos paramètres, cliquez sur « Sauvegarde » et sélectionnez le dossier où enregistrer le fichier de sauvegarde."}},
    {IDS_INFO_RESTORE,
     {u"以前の設定を復元するには、「復元」をクリックし、バックアップファイルが保存されているフォルダーを選択してください。",
      u"To restore previous settings, click \"Restore\" and select the folder containing your backup file.",
      u"Um frühere Einstellungen zu importieren, klicke auf „Import“ und wähle den Ordner, der deine Backup-Datei enthält.",
      u"Pour importer des paramètres précédents, cliquez sur « Importer » et sélectionnez le dossier contenant votre fichier de sauvegarde."}},
    {IDS_TOOL_TITLE,
     {u"ハルシオン UIバックアップツール", u"HALCYON UI Backup Tool", u"HALCYON UI-Backup-Tool",
      u"Outil de sauvegarde de l'interface HALCYON"}},
    {IDS_BACKUP_BUTTON, {u"バックアップ", u"Backup", u"Backup", u"Sauvegarde"}},
    {IDS_RESTORE_BUTTON, {u"復元", u"Restore", u"Import", u"Importer"}},
    {IDS_CLOSE_BUTTON, {u"閉じる", u"Close", u"Schließen", u"Fermer"}},
    {IDS_INFO_TOP,
     {u"ホットバー、HUDレイアウト、キャラクター設定などのユーザーインターフェース設定をバックアップまたは復元します。\nUSBメモリーなどの外部記憶装置を使用する場合は、先にコンピューターに接続してください。",
      u"Back up or restore user interface settings including hotbars, HUD layout, and character configuration.\nExternal storage devices such as USB flash drives should be connected to your computer before proceeding.",
      u"Sichere oder importiere Einstellungen der Benutzeroberfläche wie Aktionsleisten, HUD-Layout und Charaktereinstellungen.\nExterne Speichermedien wie USB-Sticks sollten vorher mit dem Computer verbunden werden.",
      u"Sauvegardez ou importez les paramètres de l'interface, dont les barres de raccourcis, la disposition de l'interface de jeu et la configuration des personnages.\nLes périphériques de stockage externes tels que les clés USB doivent être connectés à l'ordinateur avant de continuer."}},
    {IDS_SAVE_PICKER_TITLE,
     {u"バックアップファイルを保存するフォルダーを選択してください。",
      u"Select a folder to store your backup file.",
      u"Wähle einen Ordner, in dem die Backup-Datei gespeichert werden soll.",
      u"Sélectionnez le dossier où enregistrer le fichier de sauvegarde."}},
    {IDS_BACKUP_CONFIRM,
     {u"設定をバックアップしますか？\nディレクトリ: %s", u"Back up settings?\nDirectory: %s",
      u"Einstellungen sichern?\nVerzeichnis: %s", u"Sauvegarder les paramètres ?\nDossier : %s"}},
    {IDS_BACKUP_CONFIRM_CAPTION,
     {u"ハルシオン UIバックアップツール", u"HALCYON UI Backup Tool", u"HALCYON UI-Backup-Tool",
      u"Outil de sauvegarde de l'interface HALCYON"}},
    {IDS_BACKUP_DONE,
     {u"バックアップが完了しました。\nディレクトリ: %s", u"Backup successful.\nDirectory: %s",
      u"Backup erfolgreich.\nVerzeichnis: %s", u"Sauvegarde réussie.\nDossier : %s"}},
    {IDS_BACKUP_DONE_CAPTION,
     {u"ハルシオン UIバックアップツール", u"HALCYON UI Backup Tool", u"HALCYON UI-Backup-Tool",
      u"Outil de sauvegarde de l'interface HALCYON"}},
    {IDS_OPEN_PICKER_TITLE,
     {u"復元する設定が保存されているフォルダーを選択してください。",
      u"Please select the folder containing the saved settings you wish to restore.",
      u"Wähle den Ordner mit den gesicherten Einstellungen, die du importieren möchtest.",
      u"Sélectionnez le dossier contenant les paramètres enregistrés que vous souhaitez importer."}},
    {IDS_RESTORE_CONFIRM,
     {u"設定を復元しますか？\nディレクトリ: %s", u"Restore settings?\nDirectory: %s",
      u"Einstellungen importieren?\nVerzeichnis: %s", u"Importer les paramètres ?\nDossier : %s"}},
    {IDS_RESTORE_CONFIRM_CAPTION,
     {u"ハルシオン UIバックアップツール", u"HALCYON UI Backup Tool", u"HALCYON UI-Backup-Tool",
      u"Outil de sauvegarde de l'interface HALCYON"}},
    {IDS_RESTORE_DONE,
     {u"設定の復元が完了しました。\nディレクトリ: %s",
      u"Settings successfully restored.\nDirectory: %s",
      u"Einstellungen erfolgreich importiert.\nVerzeichnis: %s",
      u"Paramètres importés avec succès.\nDossier : %s"}},
    {IDS_RESTORE_DONE_CAPTION,
     {u"ハルシオン UIバックアップツール", u"HALCYON UI Backup Tool", u"HALCYON UI-Backup-Tool",
      u"Outil de sauvegarde de l'interface HALCYON"}},
    {IDS_NO_OVERWRITE_OLDER,
     {u"バックアップデータがゲーム内のデータより古い場合は上書きしない。",
      u"Do not overwrite older data.",
      u"Nicht überschreiben, wenn die Backup-Daten älter als die im Spiel aktiven sind.",
      u"Ne pas écraser si les données de sauvegarde sont plus anciennes que celles du jeu."}},
    {IDS_ERROR_CAPTION, {u"エラー", u"Error", u"Fehler", u"Erreur"}},
    {IDS_ERROR_NO_USER_FOLDER,
     {u"ハルシオンのキャラクターデータが保存されているフォルダーが見つかりませんでした。",
      u"The folder containing your HALCYON character could not be found.",
      u"Zielordner für STARVALE-Charakterdaten wurde nicht gefunden.",
      u"Le dossier contenant vos personnages HALCYON est introuvable."}},
    {IDS_ERROR_CREATE_ARCHIVE,
     {u"バックアップファイルを作成できませんでした。", u"Unable to create backup file.",
      u"Backup-Datei konnte nicht erstellt werden.",
      u"Impossible de créer le fichier de sauvegarde."}},
    {IDS_ERROR_OPEN_ARCHIVE,
     {u"バックアップファイルを読み込めませんでした。", u"Unable to read backup file.",
      u"Backup-Datei konnte nicht gelesen werden.",
      u"Impossible de lire le fichier de sauvegarde."}},
    {IDS_ERROR_NO_CHARACTER,
     {u"キャラクターデータがありません。", u"No character data available.",
      u"Keine Charakterdaten vorhanden.", u"Aucune donnée de personnage disponible."}},
    {IDS_ERROR_CORRUPT_ARCHIVE,
     {u"バックアップファイルが破損しています。", u"Backup file corrupted.",
      u"Backup-Datei ist beschädigt.", u"Le fichier de sauvegarde est endommagé."}},
    {IDS_ERROR_WRITE_SETTINGS,
     {u"一部の設定を復元できませんでした。書き込めなかったファイルは元のままです。",
      u"Some settings could not be restored. The files that could not be written were left as they were.",
      u"Einige Einstellungen konnten nicht importiert werden. Die Dateien, die nicht geschrieben werden konnten, blieben unverändert.",
      u"Certains paramètres n'ont pas pu être importés. Les fichiers qui n'ont pas pu être écrits sont restés inchangés."}},
};
// clang-format on

}  // namespace

// Hands out the table as a list of texts with their numbers. The list is returned by value, so the
// caller owns it and can reorder or shorten it without touching the rows that LoadConfigToolString
// reads. The row array is passed as a whole, without a count, so a new row in kStringTable needs
// no change here. This function is declared in a header of its own, tool_string_table.h, apart
// from the lookups that the rest of the tool uses.
std::vector<sysinfo::NumberedText> ToolStringTable() {
  return sysinfo::NumberedTextsOf(kStringTable);
}

// Takes a finished string number, not a base number and a language. 552 falls in the row of 550 at
// offset 2 and gives the German "Backup-Datei ist beschädigt."; 550 itself gives the Japanese
// text. 554 lies past the four texts of that row and before the next base, 560, so the result is
// empty, with no fallback to another language. For this to hold, base numbers must stay at least
// four apart: a new row at 553 would claim the number of the French text of 550.
std::u16string LoadConfigToolString(uint32_t id) {
  // The text comes back as stored, so the confirm and done messages still contain their %s: 311
  // gives "Restore settings?", a line break and "Directory: %s". A translation has to keep exactly
  // one %s there and use no other percent sign. No length limit is passed here, whereas the
  // Windows lookup passes TOOL_STRING_UNITS.
  return sysinfo::TextOf(kStringTable, id);
}

}  // namespace orvyn::configbackup
