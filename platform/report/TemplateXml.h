#pragma once

#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QString>

// Reads and writes report templates in the program's own XML form:
//
//   <CuspwellReport version="1">
//     <Page paperWidth="210" paperHeight="297" orientation="portrait"
//           left="10" top="10" right="10" bottom="10"/>
//     <Band type="MasterData" name="MasterData1" height="8" dataset="frxDBDatasetEdit">
//       <Text name="Memo1" x="0" y="0" width="40" height="8" font="Noto Sans Arabic" size="10"
//             bold="true" halign="right" valign="center" rtl="true" wrap="true"
//             frame="left,top,right,bottom">[frxDBDatasetEdit."Price"]</Text>
//       <Line name="Line1" x="0" y="7" width="190" height="0" lineWidth="0.3"/>
//       <Picture name="Picture2" x="0" y="0" width="30" height="20">base64 PNG</Picture>
//     </Band>
//     <Band type="PageHeader" name="PageHeader1" include="ClinicHeader.xml"/>
//   </CuspwellReport>
//
// An included file (relative to the template's folder) is either a whole template, whose band of
// the including band's type (else its first band) is taken, or a <CuspwellBand height="...">
// holding objects. The including band takes its objects (and its height unless the band gives
// one) and is written back as the reference only. Includes nest at most four deep.
// An include is read only when its real path (links followed) lies inside the template's folder.
// A template or an included file larger than kMaxFileBytes is refused with a message.
// Lengths are millimetres; band types are the names of BandType. A text wraps (wrap) and grows
// with its text (stretch) unless its attributes say "false"; a group header with
// reprintOnNewPage="true" is repeated at the top of each page its group continues on.
class TemplateXml
{
public:
    static constexpr qint64 kMaxFileBytes = 8LL * 1024 * 1024;

    // Parses `data`. Includes are resolved against `baseDir`; a missing include leaves its band empty.
    static bool read(const QByteArray& data, const QString& baseDir, ReportTemplate* out,
                     QString* error);
    static QByteArray write(const ReportTemplate& report);

    // Loads a template file. A missing file gives an empty template, *missing true, and succeeds.
    static bool loadFile(const QString& path, ReportTemplate* out, QString* error,
                         bool* missing = nullptr);
    // Writes the file atomically: on failure the old file stays as it was.
    static bool saveFile(const QString& path, const ReportTemplate& report, QString* error);
};
