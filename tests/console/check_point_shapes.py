#!/usr/bin/python3
"""Point files as offices bring them, through korvala-cli, read back by ezdxf.

Each case is a small literal file with the points it must give (name, X, Y,
Z, code) or the error it must give. The drawing is checked entity by
entity: a marker at (Y, X), the name above, the elevation (two decimals)
below, the code below that on its own layer. A refused file must be left
as it was, with no drawing.

    check_point_shapes.py <korvala-cli>
"""
import os
import subprocess
import sys
import tempfile

import ezdxf

CLI = os.path.abspath(sys.argv[1])
NAME_HEIGHT = 0.98
# Below the point: the elevation at 0.3, the code 1.5 name heights further.
CODE_DROP = 0.3 + 1.5 * NAME_HEIGHT


def cp1251(text):
    return text.encode("cp1251")


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


def utf8(text):
    return text.encode("utf-8")


# A point measured without height: its elevation is dashes.
def quoted(line):
    """A line as a message quotes it: 80 characters, then an ellipsis."""
    return line if len(line) <= 80 else line[:80] + "\u2026"


GSI_NOT_MEASURED = (
    "*110001+00000000000000P1 81..00+0000000000001000 82..00+0000000000002000 83..00+0000000000003000\r\n"
    "*110002+00000000000000P2 81..00+0000000000001100 82..00+0000000000002100 83..10+00000000000-----\r\n"
    "*110003+00000000000000P3 81..00+0000000000001200 82..00+0000000000002200 83..00+0000000000003200\r\n")


# name, file bytes, options, expected points (name, X, Y, Z, code) or None
# for a refused file, texts standard error must hold.
CASES = [
    # Code pages of DOS programs and old instruments, told by their letters;
    # the drawing has the names in its own code page all the same.
    ("KOI8-R, the program's own shape",
     "Имя X Y Z\r\nОпора1 6172345.12 412345.67 123.4\r\nколодец 6172346.12 412346.67 124.4\r\n"
     "ЗАБОР 6172347.12 412347.67 125.4\r\n".encode("koi8-r"), [],
     [("Опора1", 6172345.12, 412345.67, 123.4, None), ("колодец", 6172346.12, 412346.67, 124.4, None),
      ("ЗАБОР", 6172347.12, 412347.67, 125.4, None)], []),
    ("CP866, the program's own shape",
     "Имя X Y Z\r\nОпор 1 6172345.12 412345.67 123.4\r\nдерево 6172346.12 412346.67 124.4\r\n".encode("cp866"), [],
     [("Опор 1", 6172345.12, 412345.67, 123.4, None), ("дерево", 6172346.12, 412346.67, 124.4, None)], []),
    ("KOI8-R semicolons with codes",
     "Точка;X;Y;Z;Код\r\nТ1;6172345,12;412345,67;123,4;опора\r\nТ2;6172346,12;412346,67;124,4;колодец\r\n"
     .encode("koi8-r"), [],
     [("Т1", 6172345.12, 412345.67, 123.4, "опора"), ("Т2", 6172346.12, 412346.67, 124.4, "колодец")], []),
    ("a code page stated",
     "Имя X Y Z\r\nпк1 1 2 3\r\n".encode("koi8-r"), ["--encoding", "koi8-r"], [("пк1", 1, 2, 3, None)], []),
    # A header inside the file: the points after it read by it.
    ("two sheets joined, the second in its own column order",
     utf8("Имя;X;Y;Z\r\nТ1;6172345,12;412345,67;123,4\r\n\r\nИмя;Y;X;Z\r\nТ3;412347,67;6172347,12;125,4\r\n"),
     ["--skip-bad-lines"],
     [("Т1", 6172345.12, 412345.67, 123.4, None), ("Т3", 6172347.12, 412347.67, 125.4, None)],
     ['pts.txt: warning: line 4 is a header inside the file, "Имя;Y;X;Z": the points after it were read by its '
      "columns, PENZ (name, Y, X, Z)"]),
    ("two lists of the program's own shape joined, the second headed in another order",
     utf8("Имя X Y Z\r\nТ1 6172345.12 412345.67 123.4\r\nИмя Y X Z\r\nТ3 412347.67 6172347.12 125.4\r\n"),
     ["--skip-bad-lines"],
     [("Т1", 6172345.12, 412345.67, 123.4, None), ("Т3", 6172347.12, 412347.67, 125.4, None)],
     ["pts.txt: warning: line 3 is a header inside the file"]),
    # A header is one where it names the columns, whatever follows it.
    ("a header over a point that lacks its Z",
     utf8("Name X Y Z\r\nT1 6172345.12 412345.67\r\nT2 6172346.12 412346.67 124.4\r\n"), [], None,
     ['pts.txt:2: Invalid input: "T1 6172345.12 412345.67" ("T1" is no number (X))']),
    ("a header over a semicolon point with a number too large",
     utf8("Name;X;Y;Z\r\nT1;\t6172345,1;-2E999;3\r\nT2;1;2;3\r\n"), [], None,
     ['pts.txt:2: Invalid input: "T1;\t6172345,1;-2E999;3" ("-2E999" is no number (Y))']),
    # Descriptions of several words where blanks separate.
    ("a headerless PNEZD file with descriptions of several words",
     utf8("1 5623401.125 389012.450 151.320 TOP OF BANK\r\n2 5623402.125 389013.450 151.420 EP\r\n"
          "3 5623403.125 389014.450 151.520 2 TREES\r\n"), [],
     [("1", 5623401.125, 389012.45, 151.32, "TOP OF BANK"), ("2", 5623402.125, 389013.45, 151.42, "EP"),
      ("3", 5623403.125, 389014.45, 151.52, "2 TREES")],
     ["pts.txt: warning: the words of line 3 part between the name and the last column in more than one way"]),
    # A spreadsheet cell of two lines.
    ("a quoted description of two lines",
     utf8('name,x,y,z,desc\r\nP1,100.5,200.25,10,"fence\r\nnorth side"\r\nP2,101,201,11,ok\r\n'), [],
     [("P1", 100.5, 200.25, 10, "fence north side"), ("P2", 101, 201, 11, "ok")], []),
    ("a GSI line lacking two coordinates names both",
     utf8("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
          "110002+000000P2 83..00+00003000\n"), [], None,
     ['pts.txt:2: Invalid input: "110002+000000P2 83..00+00003000" (words 81 and 82 missing)']),
    # One encoding a file: a line of another is a bad line, named.
    ("a UTF-8 CSV with a line pasted from Windows-1251",
     utf8("Точка;X;Y;Z\r\nОП27;6172345,12;412345,67;123,4\r\nКол 2;6172346,12;412346,67;124,4\r\n")
     + cp1251("ГГС136;6172347,12;412347,67;125,4\r\n") + utf8("Т4;6172348,12;412348,67;126,4\r\n"), [], None,
     ['pts.txt:4: Invalid input: "\\xc3\\xc3\\xd1136;6172347,12;412347,67;125,4" (not UTF-8 text)']),
    ("a UTF-8 CSV with a line pasted from Windows-1251, left out",
     utf8("Точка;X;Y;Z\r\nОП27;6172345,12;412345,67;123,4\r\nКол 2;6172346,12;412346,67;124,4\r\n")
     + cp1251("ГГС136;6172347,12;412347,67;125,4\r\n") + utf8("Т4;6172348,12;412348,67;126,4\r\n"),
     ["--skip-bad-lines"],
     [("ОП27", 6172345.12, 412345.67, 123.4, None), ("Кол 2", 6172346.12, 412346.67, 124.4, None),
      ("Т4", 6172348.12, 412348.67, 126.4, None)],
     ['pts.txt:4: skipped: "\\xc3\\xc3\\xd1136;6172347,12;412347,67;125,4" (not UTF-8 text)']),
    ("a UTF-8 line in the program's own shape in Windows-1251",
     cp1251("Имя X Y Z\r\nОпора1 1 2 3\r\n") + utf8("Колодец 4 5 6\r\n") + cp1251("Т3 7 8 9\r\n"), [], None,
     ['pts.txt:3: Invalid input: "Колодец 4 5 6" (UTF-8 text in a Windows-1251 file)']),
    ("a disk sector of zeros",
     b"Name;X;Y;Z\r\nP1;1;2;3\r\n" + bytes(512) + b"P2;4;5;6\r\nP3;7;8;9\r\n", [], None,
     ['pts.txt:3: Invalid input: "' + "\\x00" * 20 + '\u2026" (NUL bytes: the file is damaged here)']),

    ("Excel in a Russian locale: Windows-1251, semicolons, decimal commas, an empty row",
     cp1251("Имя;X;Y;Z\r\nП1;7012345,678;412345,120;123,456\r\n;;;\r\nП2;7012350,5;412340;124\r\n"), [],
     [("П1", 7012345.678, 412345.12, 123.456, None), ("П2", 7012350.5, 412340, 124, None)], []),
    ("comma CSV with a quoted description holding a semicolon and quotes",
     utf8('name,x,y,z,desc\nP1,100.5,200.25,10,"fence; north"\nP2,101,201,11,"pole ""A"""\n'), [],
     [("P1", 100.5, 200.25, 10, "fence; north"), ("P2", 101, 201, 11, 'pole "A"')], []),
    ("tab-separated UTF-16 LE with a mark and decimal commas",
     utf16("Точка\tX\tY\tZ\r\nТ1\t100,5\t200,25\t10,126\r\nТ2\t101\t201\t11\r\n"), [],
     [("Т1", 100.5, 200.25, 10.126, None), ("Т2", 101, 201, 11, None)], []),
    ("an English header with the easting before the northing",
     utf8("Point,Easting,Northing,Elevation\nA1,412345.1,7012345.2,99.5\nA2,412346,7012346,98\n"), [],
     [("A1", 7012345.2, 412345.1, 99.5, None), ("A2", 7012346, 412346, 98, None)], []),
    ("a preamble of several lines, comments before and among the points",
     utf8("Survey job 17\nInstrument: TS16\n# exported 2026-12-01\n// units m\n"
          "Name;X;Y;Z\nP1;1,5;2,5;3,5\n# checked\nP2;4;5;6\n"), [],
     [("P1", 1.5, 2.5, 3.5, None), ("P2", 4, 5, 6, None)], []),
    ("a sep= line",
     utf8("sep=;\nName;X;Y;Z\nP1;1.5;2.5;3.5\nP2;4;5;6\n"), [],
     [("P1", 1.5, 2.5, 3.5, None), ("P2", 4, 5, 6, None)], []),
    ("digits in groups: a blank, a no-break space, a narrow no-break space",
     utf8("Имя;X;Y;Z\nP1;6 172 345,12;412\u00a0345,5;123,4\nP2;6\u202f172\u202f346;412 346;124\n"), [],
     [("P1", 6172345.12, 412345.5, 123.4, None), ("P2", 6172346, 412346, 124, None)], []),
    ("name X Y Z and a code, no header",
     utf8("P1 100.5 200.5 10.5 fence\nP2 101 201 11 pole\nP3 102 202 12 kerb\n"), [],
     [("P1", 100.5, 200.5, 10.5, "fence"), ("P2", 101, 201, 11, "pole"), ("P3", 102, 202, 12, "kerb")], []),
    ("three numbers without names",
     utf8("X;Y;Z\n100,5;200,5;10\n101;201;11\n"), [],
     [("1", 100.5, 200.5, 10, None), ("2", 101, 201, 11, None)], []),
    ("Windows-1251 codes reach the drawing as text",
     cp1251("Имя;X;Y;Z;Код\nП1;1;2;3;опора\nП2;4;5;6;\n"), [],
     [("П1", 1, 2, 3, "опора"), ("П2", 4, 5, 6, None)], []),
    ("decimal points and commas mixed",
     utf8("Name;X;Y;Z\nP1;1.5;2.5;3.5\nP2;1,5;2,5;3,5\n"), [], None,
     ['decimal points and decimal commas are mixed: line 2 has "1.5", line 3 has "1,5"']),
    ("a ragged file: every bad line, with why",
     utf8("Name;X;Y;Z\nP1;1;2;3\nP2;4;5\nP3;7;8;9\nP4;x;1;2\nP5;1;2;3\nP6;1;2;3\nP7;1;2;3\nP8;1;2;3\nP9;1;2;3\n"), [], None,
     ['pts.txt:3: Invalid input: "P2;4;5" (3 fields, 4 expected)',
      'pts.txt:5: Invalid input: "P4;x;1;2" ("x" is no number (X))',
      "--skip-bad-lines"]),
    ("a ragged file with its bad lines left out",
     utf8("Name;X;Y;Z\nP1;1;2;3\nP2;4;5\nP3;7;8;9\nP4;x;1;2\nP5;1;2;3\nP6;1;2;3\nP7;1;2;3\nP8;1;2;3\nP9;1;2;3\n"),
     ["--skip-bad-lines"],
     [("P1", 1, 2, 3, None), ("P3", 7, 8, 9, None), ("P5", 1, 2, 3, None), ("P6", 1, 2, 3, None),
      ("P7", 1, 2, 3, None), ("P8", 1, 2, 3, None), ("P9", 1, 2, 3, None)],
     ['pts.txt:3: skipped: "P2;4;5" (3 fields, 4 expected)',
      'pts.txt:5: skipped: "P4;x;1;2" ("x" is no number (X))']),
    ("a name twice",
     utf8("Name;X;Y;Z\nP1;1;2;3\nP2;4;5;6\nP1;7;8;9\n"), [],
     [("P1", 1, 2, 3, None), ("P2", 4, 5, 6, None), ("P1", 7, 8, 9, None)],
     ['pts.txt: warning: point name "P1" is on lines 2, 4']),
    ("the old shape whose first line is a point: the header as ever, and a warning",
     utf8("P1 1 2 3\nP2 4 5 6\n"), [],
     [("P2", 4, 5, 6, None)],
     ['pts.txt: warning: line 1 "P1 1 2 3" reads as a point but was taken for the header']),
    ("the old shape whose first line is a point, read as one when told",
     utf8("P1 1 2 3\nP2 4 5 6\n"), ["--first-line-is-point"],
     [("P1", 1, 2, 3, None), ("P2", 4, 5, 6, None)], []),
    ("semicolons without a header: the first line is a point",
     utf8("P1;1,5;2,5;3,5\nP2;4;5;6\n"), [],
     [("P1", 1.5, 2.5, 3.5, None), ("P2", 4, 5, 6, None)], []),
    ("no elevation",
     utf8("Name;X;Y\nP1;1,5;2,5\nP2;3;4\n"), [], None, ["no elevation column"]),
    ("a comma as separator or as decimal mark",
     utf8("P1 100,5 200,5 300,5\nP2 101,5 201,5 301,5\nP3 102,5 202,5 302,5\n"), [], None,
     ["two readings fit: ",
      "separator space, decimal comma, columns PNEZ, points from line 1 (--separator space --decimal-comma)",
      "separator comma, decimal point, columns PNEZ, points from line 1 (--separator comma --decimal-point)"]),
    ("a comma settled by the user",
     utf8("P1 100,5 200,5 300,5\nP2 101,5 201,5 301,5\nP3 102,5 202,5 302,5\n"), ["--decimal-comma"],
     [("P1", 100.5, 200.5, 300.5, None), ("P2", 101.5, 201.5, 301.5, None), ("P3", 102.5, 202.5, 302.5, None)],
     []),
    ("the old shape under a header naming another order: as ever, and a warning",
     utf8("Name E N Z\nP1 100 200 10\nP2 101 201 11\n"), [],
     [("P1", 100, 200, 10, None), ("P2", 101, 201, 11, None)],
     ['the header "Name E N Z" names the columns PENZ', "--order PENZ"]),
    ("the same file read by its header when told",
     utf8("Name E N Z\nP1 100 200 10\nP2 101 201 11\n"), ["--order", "PENZ"],
     [("P1", 200, 100, 10, None), ("P2", 201, 101, 11, None)], []),
    ("Leica GSI-8 and GSI-16: every unit, negative coordinates, a code, station and angle lines",
     utf8("410001+00000000 42....+0000JOB1 \r\n"
          "110002+0000ST01 84..00+00000000 85..00+00000000 86..00+00001500 \r\n"
          "110003+0000A101 81..00+05158360 82..00+61234560 83..00+00001234 \r\n"
          "110004+000000P2 21.324+09000000 22.324+09000000 \n"
          "110005+00000012 81..06-51583601 82..06+61234560 83..06+00012341 \r"
          "*110006+000000000000B202 81..08+0000000515836012 82..08-0000006123456012 83..00+0000000000001234 "
          "71....+00000000000fence \r\n"
          "110007+00000000 81..00+00000001 82..00+00000002 83..00-00000003"),
     [],
     [("A101", 61234.56, 5158.36, 1.234, None), ("12", 6123.456, -5158.3601, 1.2341, None),
      ("B202", -61234.56012, 5158.36012, 1.234, "fence"), ("0", 0.002, 0.001, -0.003, None)], []),
    ("a GSI file with a malformed word",
     utf8("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
          "110002+000000P2 81..00+0000x000 82..00+00002000 83..00+00003000\n"), [], None,
     ['pts.txt:2: Invalid input: "110002+000000P2 81..00+0000x000 82..00+00002000 83..00+00003000" '
      '("81..00+0000x000" is no GSI word)']),
    ("a GSI job with a point not measured in height",
     utf8(GSI_NOT_MEASURED), [], None,
     ['pts.txt:2: Invalid input: "' + quoted(GSI_NOT_MEASURED.splitlines()[1]) + '" '
      '(elevation not measured ("83..10+00000000000-----"))']),
    ("a GSI job with a point not measured in height left out",
     utf8(GSI_NOT_MEASURED), ["--skip-bad-lines"],
     [("P1", 2, 1, 3, None), ("P3", 2.2, 1.2, 3.2, None)],
     ['pts.txt:2: skipped: "' + quoted(GSI_NOT_MEASURED.splitlines()[1]) + '" '
      '(elevation not measured ("83..10+00000000000-----"))']),
    ("a GSI file in feet",
     utf8("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
          "110002+000000P2 81..01+00001000 82..01+00002000 83..01+00003000\n"), [], None,
     ['line 2 gives a coordinate in feet, which this program does not read: "81..01+00001000"']),
    ("GSI lines among others",
     utf8("Points\n110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"), [], None,
     ["line 2 holds GSI words, line 1 does not"]),
    ("GSI stated for a file that is none",
     utf8("Name;X;Y;Z\nP1;1;2;3\n"), ["--format", "gsi"], None, ["the file holds no GSI lines"]),
    ("a bare X and Y keep this program's meaning",
     utf8("Point Y X H\nP1 100 200 10\n"), [],
     [("P1", 100, 200, 10, None)], []),
    # Spreadsheets, controllers and people: every line accounted for.
    ("minus signs as Word and Excel write them (U+2212, U+2013)",
     utf8("Name;X;Y;Z\nT1;6172345,1;\u2212412345,6;123,4\nT2;6172346,5;\u2013412346,5;\u2212124,5\n"), [],
     [("T1", 6172345.1, -412345.6, 123.4, None), ("T2", 6172346.5, -412346.5, -124.5, None)], []),
    ("a first row with an empty Z is a bad line, not a preamble",
     utf8("Name;X;Y;Z\nT1;6172345,1;412345,6;\nT2;6172346,5;412346,5;124,5\nT3;6172347,5;412347,5;125,5\n"),
     [], None,
     ['pts.txt:2: Invalid input: "T1;6172345,1;412345,6;" (Z is empty)', "--skip-bad-lines"]),
    ("a first row with an empty Z left out when told",
     utf8("Name;X;Y;Z\nT1;6172345,1;412345,6;\nT2;6172346,5;412346,5;124,5\nT3;6172347,5;412347,5;125,5\n"),
     ["--skip-bad-lines"],
     [("T2", 6172346.5, 412346.5, 124.5, None), ("T3", 6172347.5, 412347.5, 125.5, None)],
     ['pts.txt:2: skipped: "T1;6172345,1;412345,6;" (Z is empty)']),
    ("LibreOffice and Google Sheets in a Russian locale: quoted numbers with decimal commas",
     utf8('Name,X,Y,Z\nТ1,"6172345,123","412345,678","123,456"\nТ2,"6172346,5","412346,5","124"\n'), [],
     [("Т1", 6172345.123, 412345.678, 123.456, None), ("Т2", 6172346.5, 412346.5, 124, None)], []),
    ("the same with the separator and mark stated",
     utf8('Name,X,Y,Z\nТ1,"6172345,123","412345,678","123,456"\nТ2,"6172346,5","412346,5","124"\n'),
     ["--separator", "comma", "--decimal-comma"],
     [("Т1", 6172345.123, 412345.678, 123.456, None), ("Т2", 6172346.5, 412346.5, 124, None)], []),
    ("digits grouped by points with a decimal comma",
     utf8("Name;X;Y;Z\nP1;6.172.345,12;412.345,5;123,4\nP2;6.172.346,0;412.346,0;124,0\n"), [],
     [("P1", 6172345.12, 412345.5, 123.4, None), ("P2", 6172346, 412346, 124, None)], []),
    ("three ragged lines in ten: named",
     utf8("Name;X;Y;Z\nP1;1,5;2;3\nP2;1;2\nP3;1;2;3\nP4;1;2\nP5;1;2;3\nP6;1;2;3;4\nP7;1;2;3\nP8;1;2;3\n"
          "P9;1;2;3\nP10;1;2;3\n"), [], None,
     ['pts.txt:3: Invalid input: "P2;1;2" (3 fields, 4 expected)',
      'pts.txt:5: Invalid input: "P4;1;2" (3 fields, 4 expected)',
      'pts.txt:7: Invalid input: "P6;1;2;3;4" (5 fields, 4 expected)']),
    ("a header naming a code column over numeric codes: as ever, told",
     utf8("Name X Y Z Code\nP1 6172345.1 412345.6 123.4 17\nP2 6172346.1 412346.6 124.4 18\n"), [],
     [("P1 61723", 412345.6, 123.4, 17, None), ("P2 61723", 412346.6, 124.4, 18, None)],
     ['pts.txt: warning: the header "Name X Y Z Code" names the columns PNEZD, the file was read as name X Y Z; '
      "--separator space --decimal-point --order PNEZD --first-line 2 reads it by its header"]),
    ("the same read by its header when told",
     utf8("Name X Y Z Code\nP1 6172345.1 412345.6 123.4 17\nP2 6172346.1 412346.6 124.4 18\n"),
     ["--order", "PNEZD"],
     [("P1", 6172345.1, 412345.6, 123.4, "17"), ("P2", 6172346.1, 412346.6, 124.4, "18")], []),
    ("a headerless file with a number after Z: as ever, told",
     utf8("P1 6172345.1 412345.6 123.4 17\nP2 6172346.1 412346.6 124.4 18\nP3 6172347.1 412347.6 125.4 19\n"), [],
     [("P2 61723", 412346.6, 124.4, 18, None), ("P3 61723", 412347.6, 125.4, 19, None)],
     ['pts.txt: warning: the names of lines 2, 3 end in a number ("P2 6172346.1"): a column more than name X Y Z?; '
      "--separator space --decimal-point --order PNEZD --first-line 1 reads the last as a code",
      'pts.txt: warning: line 1 "P1 6172345.1 412345.6 123.4 17" reads as a point but was taken for the header']),
    ("a numeric name and no Z: as ever, told",
     utf8("Name X Y Z\n1 6172350.000 412350.000 100.0\n3 6172360.000 412360.000\n4 6172365.000 412365.000 103.0\n"),
     [],
     [("1", 6172350, 412350, 100, None), ("", 3, 6172360, 412360, None), ("4", 6172365, 412365, 103, None)],
     ["pts.txt: warning: line 3 holds three numbers alone, read as X Y Z of a point without a name, "
      "while other lines have names"]),
    ("a NUL inside a number: a damaged line, refused",
     b"Name X Y Z\nP1 61723\x0045.1 412345.6 123.4\nP2 6172346.1 412346.6 124.4\n", [], None,
     ['pts.txt:2: Invalid input: "P1 61723\\x0045.1 412345.6 123.4" (NUL bytes: the file is damaged here)']),
    ("a NUL inside a number: a damaged line, left out",
     b"Name X Y Z\nP1 61723\x0045.1 412345.6 123.4\nP2 6172346.1 412346.6 124.4\n", ["--skip-bad-lines"],
     [("P2", 6172346.1, 412346.6, 124.4, None)],
     ['pts.txt:2: skipped: "P1 61723\\x0045.1 412345.6 123.4" (NUL bytes: the file is damaged here)']),
    ("a bell inside a number: as ever, told",
     b"Name X Y Z\nP1 61723\x0745.1 412345.6 123.4\nP2 6172346.1 412346.6 124.4\n", [],
     [("P1 61723", 45.1, 412345.6, 123.4, None), ("P2", 6172346.1, 412346.6, 124.4, None)],
     ["pts.txt: warning: line 2 has more words than the header",
      "pts.txt: warning: line 2 holds control bytes"]),
    ("a row number beside a name named in Russian",
     utf8("№ п/п;Название;X;Y;H\n1;Кол1;6172345,1;412345,6;123,4\n2;Кол2;6172346,1;412346,6;124,4\n"), [],
     [("Кол1", 6172345.1, 412345.6, 123.4, None), ("Кол2", 6172346.1, 412346.6, 124.4, None)], []),
    ("a controller's P,E,N,Z,D file without a header: columns assumed, told",
     utf8("P1,412345.6,6172345.1,123.4,fence\nP2,412346.6,6172346.1,124.4,kerb\n"), [],
     [("P1", 412345.6, 6172345.1, 123.4, "fence"), ("P2", 412346.6, 6172346.1, 124.4, "kerb")],
     ["pts.txt: warning: no header names the columns; they were taken for PNEZD (name, X, Y, Z, code), "
      "from line 1; --order reads them otherwise"]),
    ("the same read as the controller wrote it when told",
     utf8("P1,412345.6,6172345.1,123.4,fence\nP2,412346.6,6172346.1,124.4,kerb\n"), ["--order", "PENZD"],
     [("P1", 6172345.1, 412345.6, 123.4, "fence"), ("P2", 6172346.1, 412346.6, 124.4, "kerb")], []),
    ("a column of ids under a name the program does not know: the names, told",
     utf8("Пикет;X;Y;H\nПК1;1,5;2,5;3,5\nПК2;4;5;6\n"), [],
     [("ПК1", 1.5, 2.5, 3.5, None), ("ПК2", 4, 5, 6, None)],
     ["pts.txt: warning: no header names the points' names; column 1 (\"Пикет\"), whose values differ on every "
      "line, was taken for them; --separator semicolon --decimal-comma --order -NEZ --first-line 2 numbers the "
      "points instead"]),
    ("a column of repeated text no role reads: numbered, told",
     utf8("Слой;X;Y;H\nопоры;1,5;2,5;3,5\nопоры;4;5;6\n"), [],
     [("1", 1.5, 2.5, 3.5, None), ("2", 4, 5, 6, None)],
     ['pts.txt: warning: column 1 ("Слой") holds text that no column role reads, while the points are numbered '
      "1, 2, 3, ...; --separator semicolon --decimal-comma --order PNEZ --first-line 2 reads it as the name"]),
    ("a survey export's point ids and feature codes",
     utf8("Point ID,Northing,Easting,Elevation,Feature Code\r\n1001,5623401.125,389012.450,151.320,EP\r\n"
          "TBM1,5623402.125,389013.450,151.420,BM\r\n"), [],
     [("1001", 5623401.125, 389012.45, 151.32, "EP"), ("TBM1", 5623402.125, 389013.45, 151.42, "BM")], []),
    ("three coordinates alone: numbered, told",
     utf8("X;Y;Z\n1,5;2,5;3,5\n4;5;6\n"), [],
     [("1", 1.5, 2.5, 3.5, None), ("2", 4, 5, 6, None)],
     ["pts.txt: warning: no column names the points: they are numbered 1, 2, 3, ... from line 2"]),
    # A title block is no points: reading from its first line is not offered.
    ("a preamble: told",
     utf8("Survey job 17\nTS16\nName;X;Y;Z\nP1;1,5;2,5;3,5\n"), [],
     [("P1", 1.5, 2.5, 3.5, None)],
     ["pts.txt: warning: lines 1, 2 stand before the points and are no header; not read\n"]),
    ("a preamble of points: reading from its first line offered",
     utf8("P0;1;2;3\nName;X;Y;Z\nP1;1,5;2,5;3,5\n"), ["--first-line", "3"],
     [("P1", 1.5, 2.5, 3.5, None)],
     ["line 1 stands before the points and is no header; not read; "
      "--separator semicolon --decimal-comma --order PNEZ --first-line 1 reads from the first of them"]),
    ("the first point line of the old shape holds a number too large: refused as ever",
     utf8("h\nP1 1 -2E999 3\nP2 4 5 6\nP3 7 8 9\n"), [], None,
     ['pts.txt:2: Invalid input: "P1 1 -2E999 3"']),
]


def near(a, b):
    return abs(a - b) < 0.0006


def check_drawing(path, points):
    doc = ezdxf.readfile(path)
    msp = doc.modelspace()
    inserts = [e for e in msp if e.dxftype() == "INSERT"]
    texts = {}
    for e in msp:
        if e.dxftype() == "TEXT":
            texts.setdefault(e.dxf.layer, []).append(e)
    problems = []
    if len(inserts) != len(points):
        return ["%d markers, %d points expected" % (len(inserts), len(points))]
    codes = iter(texts.get("PointsCode", []))
    for k, (name, x, y, z, code) in enumerate(points):
        at = inserts[k].dxf.insert
        if not (near(at.x, y) and near(at.y, x)):
            problems.append("point %d at %s, expected (%s, %s)" % (k, at, y, x))
        name_text = texts["PointsName"][k]
        if name_text.dxf.text.strip() != name or not near(name_text.dxf.insert.y, x + 0.8):
            problems.append("point %d name %r at %s" % (k, name_text.dxf.text, name_text.dxf.insert))
        elevation = texts["PointsHeight"][k].dxf.text.strip()
        if elevation != "%.2f" % z:
            problems.append("point %d elevation %r, expected %.2f" % (k, elevation, z))
        if code is not None:
            code_text = next(codes, None)
            if code_text is None or code_text.dxf.text.strip() != code:
                problems.append("point %d code %r, expected %r"
                                % (k, code_text and code_text.dxf.text, code))
            elif not (near(code_text.dxf.insert.x, y) and near(code_text.dxf.insert.y, x - CODE_DROP)
                      and near(code_text.dxf.height, NAME_HEIGHT)):
                problems.append("point %d code at %s" % (k, code_text.dxf.insert))
    if next(codes, None) is not None:
        problems.append("more codes than points with one")
    return problems


def run_case(name, data, options, points, messages):
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pts.txt")
        with open(source, "wb") as f:
            f.write(data)
        run = subprocess.run([CLI] + options + ["pts.txt"], cwd=folder, capture_output=True)
        err = run.stderr.decode("utf-8", "replace")
        problems = []
        for message in messages:
            if message not in err:
                problems.append("standard error lacks %r" % message)
        if points is None:
            if run.returncode != 1:
                problems.append("status %d, 1 expected" % run.returncode)
            with open(source, "rb") as f:
                if f.read() != data:
                    problems.append("the refused file was changed")
            if os.path.exists(source + ".dxf"):
                problems.append("a drawing of a refused file")
        else:
            if run.returncode != 0:
                problems.append("status %d: %s" % (run.returncode, err))
            else:
                out = run.stdout.decode()
                if out != "pts.txt: %d points -> pts.txt.dxf\n" % len(points):
                    problems.append("output %r" % out)
                problems += check_drawing(source + ".dxf", points)
        # Nothing of the run's own is left behind.
        left = sorted(os.listdir(folder))
        if any(entry.startswith(".korvala-") for entry in left):
            problems.append("a working folder is left: %s" % left)
        return ["%s: %s" % (name, p) for p in problems]


def run_again(name, data, runs, points):
    """The same file converted again and again: the list, the drawing and the
    original in the backup stay as the first run left them."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "pts.txt")
        with open(source, "wb") as f:
            f.write(data)
        first = None
        for k in range(runs):
            run = subprocess.run([CLI, "pts.txt"], cwd=folder, capture_output=True)
            out = run.stdout.decode()
            if run.returncode != 0 or out != "pts.txt: %d points -> pts.txt.dxf\n" % points:
                problems.append("run %d: status %d, %r %r" % (k + 1, run.returncode, out, run.stderr))
                break
            with open(source + ".bak", "rb") as f:
                if f.read() != data:
                    problems.append("run %d: the backup is no longer the original" % (k + 1))
            with open(source, "rb") as f, open(source + ".dxf", "rb") as g:
                now = (f.read(), g.read())
            if first is None:
                first = now
            elif now != first:
                problems.append("run %d: the list or the drawing changed" % (k + 1))
    return ["%s: %s" % (name, p) for p in problems]


AGAIN_CASES = [
    ("Excel with codes in Windows-1251", cp1251("Имя;X;Y;Z;Код\r\nП1;1,5;2,5;3,5;опора\r\nП2;4;5;6;\r\n"), 3, 2),
    ("names of several words and a code", utf8("Name,X,Y,Z,Code\r\nPoint A,1,2,3,fence post\r\nB,4,5,6,\r\n"), 3, 2),
    ("the old shape", utf8("4\r\npp1 1 2 3\r\nPoint B 4 5 6\r\nпп3 7 8 9\r\npp4 1 2 3\r\n"), 3, 4),
    ("UTF-16 with a code", b"\xff\xfe" + "Точка\tX\tY\tZ\tКод\r\nТ1\t1,5\t2,5\t3,5\tопора\r\n".encode("utf-16-le"), 3, 1),
]


def run_checks():
    """--check reads, reports and writes nothing."""
    problems = []
    with tempfile.TemporaryDirectory() as folder:
        files = {"good.txt": utf8("Name;X;Y;Z\nP1;1,5;2;3\nP2;4;5;6\n"),
                 "bad.txt": utf8("Name;X;Y;Z\nP1;1;2;3\nP2;4;5\nP3;7;8;9\n")}
        for file, data in files.items():
            with open(os.path.join(folder, file), "wb") as f:
                f.write(data)
        before = {e: os.stat(os.path.join(folder, e)).st_mtime_ns for e in os.listdir(folder)}
        for file, status, lines in [
                ("good.txt", 0, ["good.txt: separator semicolon, decimal comma, columns PNEZ, points from line 2",
                                 "good.txt: 2 points, 1 header line, 0 preamble lines, 0 comment lines, 0 blank lines, 0 bad lines",
                                 "good.txt: X 1.500 to 4.000, Y 2.000 to 5.000, Z 3.000 to 6.000",
                                 "good.txt: would convert"]),
                ("bad.txt", 1, ['bad.txt:3: bad line: "P2;4;5" (3 fields, 4 expected)',
                                "bad.txt: would not convert"])]:
            run = subprocess.run([CLI, "--check", file], cwd=folder, capture_output=True)
            out = run.stdout.decode()
            if run.returncode != status:
                problems.append("--check %s: status %d" % (file, run.returncode))
            for line in lines:
                if line not in out:
                    problems.append("--check %s: output lacks %r in %r" % (file, line, out))
        after = {e: os.stat(os.path.join(folder, e)).st_mtime_ns for e in os.listdir(folder)}
        if after != before:
            problems.append("--check wrote: %s" % sorted(after))
    return problems


# name, file bytes, options of the first --check, the options line it must print
OPTION_CASES = [
    ("Excel in a Russian locale",
     cp1251("Имя;X;Y;Z\r\nП1;7012345,678;412345,120;123,456\r\n;;;\r\nП2;7012350,5;412340;124\r\n"), [],
     "--separator semicolon --decimal-comma --order PNEZ --first-line 2"),
    ("comma CSV with codes, no header",
     utf8("P1,100.5,200.5,10.5,fence\nP2,101,201,11,pole\nP3,102,202,12,kerb\n"), [],
     "--separator comma --decimal-point --order PNEZD --first-line 1"),
    ("a preamble, comments before and among the points",
     utf8("Survey job 17\nInstrument: TS16\n# exported 2026-12-01\n// units m\n"
          "Name;X;Y;Z\nP1;1,5;2,5;3,5\n# checked\nP2;4;5;6\n"), [],
     "--separator semicolon --decimal-comma --order PNEZ --first-line 6"),
    ("a sep= line before the header",
     utf8("sep=;\nName;X;Y;Z\nP1;1.5;2.5;3.5\nP2;4;5;6\n"), [],
     "--separator semicolon --decimal-point --order PNEZ --first-line 3"),
    ("a comma settled by the user",
     utf8("P1 100,5 200,5 300,5\nP2 101,5 201,5 301,5\nP3 102,5 202,5 302,5\n"), ["--decimal-comma"],
     "--separator space --decimal-comma --order PNEZ --first-line 1"),
    ("a header read in the order it names when told",
     utf8("Name E N Z\nP1 100 200 10\nP2 101 201 11\n"), ["--order", "PENZ"],
     "--separator space --decimal-point --order PENZ --first-line 2"),
    ("a ragged file with its bad lines left out",
     utf8("Name;X;Y;Z\nP1;1;2;3\nP2;4;5\nP3;7;8;9\nP4;1;2;3\nP5;1;2;3\n"), ["--skip-bad-lines"],
     "--separator semicolon --decimal-point --order PNEZ --first-line 2 --skip-bad-lines"),
    ("Leica GSI-8",
     utf8("110001+000000P1 81..00+00001000 82..00+00002000 83..00+00003000\n"
          "110002+000000P2 81..00+00001500 82..00+00002500 83..00+00003500\n"), [],
     "--format gsi"),
    ("the old shape", utf8("Name X Y Z\nP1 1 2 3\nP2 4 5 6\n"), [], "(none)"),
]


def run_check_options(name, data, options, expected):
    """--check names the options that read the file; given them alone, it reads the file the same."""
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "pts.txt"), "wb") as f:
            f.write(data)

        def check(args):
            run = subprocess.run([CLI, "--check"] + args + ["pts.txt"], cwd=folder, capture_output=True)
            return run.returncode, run.stdout.decode(), run.stderr.decode("utf-8", "replace")

        first = check(options)
        prefix = "pts.txt: options: "
        printed = [line[len(prefix):] for line in first[1].splitlines() if line.startswith(prefix)]
        if printed != [expected]:
            return ["%s: options %r, expected %r in %r" % (name, printed, expected, first)]
        again = check([] if expected == "(none)" else expected.split(" "))
        # Warnings of what was assumed go once the options state it.
        if again[:2] != first[:2]:
            return ["%s: read by its options as %r, first as %r" % (name, again, first)]
    return []


def main():
    problems = []
    for case in AGAIN_CASES:
        problems += run_again(*case)
    for case in CASES:
        problems += run_case(*case)
    problems += run_checks()
    for case in OPTION_CASES:
        problems += run_check_options(*case)
    for problem in problems:
        print(problem)
    print("%d cases, %d problems" % (len(CASES) + 1 + len(OPTION_CASES), len(problems)))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
