-- Cuspwell database: tables, indexes and the balances view.
--
-- One text serves both engines. The setup (tools/setup, SchemaDialect) replaces the words in
-- braces before running a statement:
--   {KEY}       integer key given by the database on insert, never reused
--   {DATETIME}  date-time: text "yyyy-MM-dd HH:mm:ss" on SQLite, DATETIME on MariaDB
--   {FLAG}      boolean 0/1, NOT NULL DEFAULT 0
--   {BOOL}      boolean 0/1, nullable (null reads as false)
--   {EXACT}     text compared exactly, case and trailing blanks included (login user names)
--   {MEMO}      long text, as much as a memo of the older edition holds: TEXT on SQLite,
--               LONGTEXT on MariaDB (whose TEXT holds 64 KB)
--   {TABLE}     table options (MariaDB: InnoDB, utf8mb4, utf8mb4_general_nopad_ci)
-- Every other VARCHAR and TEXT column compares Latin letters without their case, and every other
-- character (Arabic with its vowel marks, trailing blanks) exactly, on both engines (SQLite: the
-- setup gives such columns COLLATE NOCASE; MariaDB: the tables' collation).
--   {VIEW}      view options (MariaDB: runs with the reader's rights, so it does not depend on
--               the account that ran the setup)
-- Plain types (INTEGER, REAL, VARCHAR(n), TEXT, BLOB) mean the same on both engines.
-- Columns that the legacy import fills hold what the older edition's columns held: 255
-- characters where it had text (Patients.PatName joins two of them), {MEMO} where it had memos.
-- Keep the column order of PatPlans and Plans: the chart reads their tooth columns by position.
-- No foreign keys: rows are deleted and imported in an order that leaves stale ids behind.

CREATE TABLE TblUsers (
  ID {KEY},
  UserName VARCHAR(25) {EXACT},
  PassWord VARCHAR(255),
  GroupName VARCHAR(25),
  GroupID INTEGER,
  State {BOOL}
) {TABLE};

CREATE TABLE TblUser (
  ID {KEY},
  UserID INTEGER,
  FormID INTEGER,
  FormName VARCHAR(100),
  CanView {BOOL},
  CanAdd {BOOL},
  CanEdit {BOOL},
  CanDelete {BOOL},
  CanPrint {BOOL},
  CanNotShare {BOOL}
) {TABLE};
CREATE INDEX idx_TblUser_UserID ON TblUser (UserID);

CREATE TABLE tblPer (
  ID {KEY},
  UserID INTEGER,
  FormID INTEGER,
  FormName VARCHAR(100),
  CanView {BOOL},
  CanAdd {BOOL},
  CanEdit {BOOL},
  CanDelete {BOOL},
  CanPrint {BOOL},
  CanNotShare {BOOL}
) {TABLE};

CREATE TABLE TableSchool (
  ID {KEY},
  SchoolName VARCHAR(255),
  SchoolManager VARCHAR(255),
  Address VARCHAR(255),
  City VARCHAR(255),
  Phone VARCHAR(255),
  Mobile VARCHAR(255),
  Email VARCHAR(255),
  Facebook VARCHAR(255),
  RaidName VARCHAR(255),
  SchoolLogo TEXT
) {TABLE};

CREATE TABLE Clinic (
  ID {KEY},
  ClinicName VARCHAR(100),
  ISDefoalt {BOOL} DEFAULT 0
) {TABLE};

CREATE TABLE Patients (
  PatID {KEY},
  PatNo INTEGER,
  EditNo VARCHAR(255),
  FirstName VARCHAR(255),
  LastName VARCHAR(255),
  FatherName VARCHAR(255),
  MatherName VARCHAR(255),
  GrandFather VARCHAR(255),
  PatName VARCHAR(511),
  MainID INTEGER,
  Fax VARCHAR(255),
  Phone VARCHAR(255),
  Work VARCHAR(255),
  Address VARCHAR(255),
  PasNo VARCHAR(255),
  Notes {MEMO},
  Sex VARCHAR(255),
  Country VARCHAR(255),
  FirstDR VARCHAR(255),
  TrDr VARCHAR(255),
  Sub2 VARCHAR(255) DEFAULT '',
  PatKind VARCHAR(255),
  BirthDay {DATETIME},
  FirstVisit {DATETIME},
  LastVisit {DATETIME},
  Checked {FLAG},
  Posted {FLAG},
  EndEdit {BOOL} DEFAULT 0,
  PicFileName {MEMO},
  Date {DATETIME},
  City VARCHAR(255),
  Email VARCHAR(255),
  DispKind INTEGER,
  DrNo VARCHAR(255),
  Stat INTEGER,
  verflg {BOOL} DEFAULT 0,
  VerNo INTEGER
) {TABLE};
CREATE INDEX idx_Patients_Date ON Patients (Date);
CREATE INDEX idx_Patients_PatNo ON Patients (PatNo);

CREATE TABLE Notes (
  ID {KEY},
  PatID INTEGER,
  PatNo INTEGER,
  PatName VARCHAR(255),
  DrNo VARCHAR(255),
  Date {DATETIME},
  Notes {MEMO},
  Kind INTEGER,
  VerNo INTEGER,
  VerFlg {BOOL} DEFAULT 0,
  Posted {FLAG},
  Checked {FLAG}
) {TABLE};
CREATE INDEX idx_Notes_PatID ON Notes (PatID);

CREATE TABLE Helth (
  ID {KEY},
  PatID INTEGER,
  PatNO INTEGER,
  Date {DATETIME},
  h1 {BOOL} DEFAULT 0,
  h2 {BOOL} DEFAULT 0,
  h3 {BOOL} DEFAULT 0,
  h4 {BOOL} DEFAULT 0,
  h5 {BOOL} DEFAULT 0,
  h6 {BOOL} DEFAULT 0,
  h7 {BOOL} DEFAULT 0,
  h8 {BOOL} DEFAULT 0,
  h9 {BOOL} DEFAULT 0,
  h10 {BOOL} DEFAULT 0,
  h11 {BOOL} DEFAULT 0,
  h12 {BOOL} DEFAULT 0,
  h13 {BOOL} DEFAULT 0,
  h14 {BOOL} DEFAULT 0,
  h15 {BOOL} DEFAULT 0,
  Notes {MEMO},
  DrNo VARCHAR(255),
  patName VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG},
  MainID INTEGER,
  Sub2 VARCHAR(255),
  DispKind VARCHAR(255),
  Title VARCHAR(255),
  Note TEXT
) {TABLE};
CREATE INDEX idx_Helth_PatID ON Helth (PatID);

CREATE TABLE tblDoc (
  ID {KEY},
  pr_id INTEGER,
  pr_parent INTEGER,
  pr_name VARCHAR(255),
  parent_name VARCHAR(255),
  FinalAccID INTEGER,
  FinalAcc VARCHAR(255),
  Address VARCHAR(255),
  Phone VARCHAR(255),
  Mobile VARCHAR(255),
  CoName VARCHAR(255),
  Email VARCHAR(255),
  Work VARCHAR(255),
  Catogary VARCHAR(255)
) {TABLE};

CREATE TABLE Tasks (
  ID {KEY},
  ParentID INTEGER,
  Type INTEGER,
  Options INTEGER,
  RecurrenceIndex INTEGER,
  RecurrenceInfo BLOB,
  ResourceID INTEGER,
  Location VARCHAR(255),
  Message TEXT,
  ReminderDate {DATETIME},
  ReminderMinutes INTEGER,
  State INTEGER,
  LabelColor INTEGER,
  Start {DATETIME},
  Finish {DATETIME},
  ActualStart {DATETIME},
  ActualFinish {DATETIME},
  Caption VARCHAR(255),
  SyncIDField VARCHAR(255),
  PatID INTEGER,
  Mobile VARCHAR(255)
) {TABLE};
CREATE INDEX idx_Tasks_PatID ON Tasks (PatID);
CREATE INDEX idx_Tasks_Start ON Tasks (Start);

CREATE TABLE TableSentNumbers (
  ID {KEY},
  Kind INTEGER,
  Checked {FLAG},
  Class VARCHAR(100),
  Grade VARCHAR(100),
  SMSMsg TEXT,
  DNumbers TEXT,
  ENumbers TEXT,
  ID1 INTEGER,
  SDATE {DATETIME},
  STIME {DATETIME},
  SenderName VARCHAR(50),
  Status VARCHAR(255),
  Number TEXT,
  SendDate VARCHAR(50),
  SendTime VARCHAR(50),
  GuidNum VARCHAR(255),
  ContactName VARCHAR(255),
  ContactMobile VARCHAR(255),
  UserID INTEGER
) {TABLE};

CREATE TABLE PatPlans (
  ID {KEY},
  Dent11 INTEGER, Dent12 INTEGER, Dent13 INTEGER, Dent14 INTEGER,
  Dent15 INTEGER, Dent16 INTEGER, Dent17 INTEGER, Dent18 INTEGER,
  Dent21 INTEGER, Dent22 INTEGER, Dent23 INTEGER, Dent24 INTEGER,
  Dent25 INTEGER, Dent26 INTEGER, Dent27 INTEGER, Dent28 INTEGER,
  Dent31 INTEGER, Dent32 INTEGER, Dent33 INTEGER, Dent34 INTEGER,
  Dent35 INTEGER, Dent36 INTEGER, Dent37 INTEGER, Dent38 INTEGER,
  Dent41 INTEGER, Dent42 INTEGER, Dent43 INTEGER, Dent44 INTEGER,
  Dent45 INTEGER, Dent46 INTEGER, Dent47 INTEGER, Dent48 INTEGER,
  PatNo INTEGER,
  PatID INTEGER,
  PlanName VARCHAR(255),
  Date {DATETIME},
  Posted {FLAG},
  Checked {FLAG}
) {TABLE};
-- One tooth-state row per patient.
CREATE UNIQUE INDEX idx_PatPlans_PatID ON PatPlans (PatID);

CREATE TABLE Plans (
  ID {KEY},
  Dent11 INTEGER, Dent12 INTEGER, Dent13 INTEGER, Dent14 INTEGER,
  Dent15 INTEGER, Dent16 INTEGER, Dent17 INTEGER, Dent18 INTEGER,
  Dent21 INTEGER, Dent22 INTEGER, Dent23 INTEGER, Dent24 INTEGER,
  Dent25 INTEGER, Dent26 INTEGER, Dent27 INTEGER, Dent28 INTEGER,
  Dent31 INTEGER, Dent32 INTEGER, Dent33 INTEGER, Dent34 INTEGER,
  Dent35 INTEGER, Dent36 INTEGER, Dent37 INTEGER, Dent38 INTEGER,
  Dent41 INTEGER, Dent42 INTEGER, Dent43 INTEGER, Dent44 INTEGER,
  Dent45 INTEGER, Dent46 INTEGER, Dent47 INTEGER, Dent48 INTEGER,
  FromAge INTEGER,
  ToAge INTEGER
) {TABLE};

CREATE TABLE Edit (
  ID {KEY},
  PatID INTEGER,
  PatNo INTEGER,
  PatName VARCHAR(255),
  DrNo VARCHAR(255),
  Date {DATETIME},
  Code VARCHAR(255),
  Units REAL,
  Price REAL,
  FirstDentName VARCHAR(255),
  LastDentName VARCHAR(255),
  DentCount INTEGER,
  QurtOfCircle INTEGER,
  Clr INTEGER,
  Hclr INTEGER,
  MasterClr INTEGER,
  TFClr INTEGER,
  TRClr INTEGER,
  ClrNDX INTEGER,
  TfClrNDX INTEGER,
  TrClrNDX INTEGER,
  ObjectName VARCHAR(255),
  TotalPrice REAL,
  TotalUnits REAL,
  MatColor VARCHAR(255),
  Plan VARCHAR(255),
  Main VARCHAR(255),
  Sub1 VARCHAR(255),
  Sub2 VARCHAR(255),
  MainID INTEGER,
  DentName VARCHAR(255),
  Note {MEMO},
  Hach INTEGER,
  Posted {FLAG},
  Checked {FLAG},
  verNo INTEGER,
  Del REAL DEFAULT 0,
  LeftTop VARCHAR(50),
  RightTop VARCHAR(50),
  RightBottom VARCHAR(50),
  LeftBottom VARCHAR(50),
  MedTop VARCHAR(50),
  RightMed VARCHAR(50),
  MedBottom VARCHAR(50),
  LeftMed VARCHAR(50),
  Edit_No INTEGER,
  Mat VARCHAR(255),
  indx INTEGER,
  FileName TEXT,
  VerFlg {BOOL} DEFAULT 0,
  hclrndx INTEGER,
  DispKind INTEGER,
  DrID INTEGER,
  ClinicID INTEGER
) {TABLE};
CREATE INDEX idx_Edit_PatID ON Edit (PatID);
CREATE INDEX idx_Edit_Date ON Edit (Date);

CREATE TABLE Works (
  ID {KEY},
  LabID INTEGER,
  LabName VARCHAR(255),
  PatID INTEGER,
  PatNO INTEGER,
  Name VARCHAR(255),
  EditID INTEGER,
  Date {DATETIME},
  GetDate {DATETIME},
  WrkText {MEMO},
  DentName VARCHAR(255),
  DentCount INTEGER,
  UnitPrice REAL,
  LabPrice REAL,
  PatPrice REAL,
  DayLater INTEGER,
  Don {BOOL} DEFAULT 0,
  Posted {FLAG},
  Checked {FLAG},
  Note TEXT,
  DrNo VARCHAR(255),
  verno INTEGER,
  verflg INTEGER
) {TABLE};
CREATE INDEX idx_Works_EditID ON Works (EditID);
CREATE INDEX idx_Works_LabID ON Works (LabID);
CREATE INDEX idx_Works_PatID ON Works (PatID);

CREATE TABLE Labs (
  ID {KEY},
  LabName VARCHAR(255),
  FullName VARCHAR(100),
  Address VARCHAR(255),
  Phone VARCHAR(100),
  Mobile VARCHAR(100),
  Checked {FLAG},
  Posted {FLAG},
  ClinicID INTEGER,
  DrID INTEGER
) {TABLE};

CREATE TABLE LabEdit (
  ID {KEY},
  LabID INTEGER,
  LabName VARCHAR(100),
  Main VARCHAR(255),
  sub1 VARCHAR(255),
  Price REAL,
  Days INTEGER,
  Checked {FLAG},
  MnuCode VARCHAR(50),
  No INTEGER,
  Code VARCHAR(3),
  sub2 VARCHAR(50),
  DentName VARCHAR(50),
  Units REAL,
  Hach INTEGER,
  VerNo INTEGER,
  VerFlg INTEGER,
  Color INTEGER,
  Clr INTEGER,
  TFclr INTEGER,
  THclr INTEGER,
  DrNo VARCHAR(50),
  Posted {FLAG}
) {TABLE};
CREATE INDEX idx_LabEdit_LabID ON LabEdit (LabID);
CREATE INDEX idx_LabEdit_Main_sub1 ON LabEdit (Main, sub1);

CREATE TABLE ToothInfo (
  ID {KEY},
  PatNo INTEGER,
  PatName VARCHAR(255),
  DrNo VARCHAR(255),
  Sub2 VARCHAR(255),
  DispKind VARCHAR(255),
  Date {DATETIME},
  ToothNo VARCHAR(255),
  Canal1 VARCHAR(255),
  Canal2 VARCHAR(255),
  Canal3 VARCHAR(255),
  Canal4 VARCHAR(255),
  Canal1Note {MEMO},
  Canal2Note {MEMO},
  Canal3Note {MEMO},
  Canal4Note {MEMO},
  CanalCounts VARCHAR(255),
  Note TEXT,
  CountNote VARCHAR(255),
  PatID INTEGER,
  MainID INTEGER
) {TABLE};
CREATE INDEX idx_ToothInfo_PatID_ToothNo ON ToothInfo (PatID, ToothNo);

CREATE TABLE MainEdit (
  ID {KEY},
  MnuCode VARCHAR(255),
  No INTEGER,
  Code VARCHAR(255),
  Price REAL,
  Units REAL,
  Main VARCHAR(255),
  sub1 VARCHAR(255),
  sub2 VARCHAR(255),
  VerNo INTEGER,
  VerFlg INTEGER,
  Color INTEGER,
  Clr INTEGER,
  TFclr INTEGER,
  THclr INTEGER,
  Hach INTEGER,
  DrNo VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG}
) {TABLE};
CREATE INDEX idx_MainEdit_MnuCode_sub2 ON MainEdit (MnuCode, sub2);
CREATE INDEX idx_MainEdit_Main_sub1 ON MainEdit (Main, sub1);

CREATE TABLE SubEdit (
  ID {KEY},
  code VARCHAR(50),
  MainEditName VARCHAR(255),
  SubEditName VARCHAR(255),
  Notes TEXT,
  verno INTEGER,
  verflg INTEGER,
  clr INTEGER,
  hach INTEGER,
  DrNo VARCHAR(50),
  Posted {FLAG},
  Checked {FLAG}
) {TABLE};

CREATE TABLE MedHed (
  ID {KEY},
  ListID INTEGER,
  Notes TEXT,
  ListDate {DATETIME},
  Date {DATETIME},
  PatID INTEGER,
  PatName VARCHAR(255)
) {TABLE};
CREATE INDEX idx_MedHed_PatID ON MedHed (PatID);

CREATE TABLE Med (
  ID {KEY},
  MedName VARCHAR(255),
  Code VARCHAR(255),
  MedDesc TEXT,
  Notes {MEMO},
  DispKind VARCHAR(255),
  PatID INTEGER,
  PatNo INTEGER,
  PatName VARCHAR(255),
  ListID INTEGER,
  Date {DATETIME},
  DrNo VARCHAR(255),
  ListDate {DATETIME},
  Posted {FLAG},
  Checked {FLAG},
  MainID INTEGER,
  Sub2 VARCHAR(255)
) {TABLE};
CREATE INDEX idx_Med_ListID ON Med (ListID);
CREATE INDEX idx_Med_PatID ON Med (PatID);

CREATE TABLE MainMed (
  ID {KEY},
  MedNo VARCHAR(255),
  MedName VARCHAR(255),
  MedCom VARCHAR(255),
  MedNotes {MEMO},
  MedDesc {MEMO},
  DispKind VARCHAR(255),
  VerNo INTEGER,
  verFlg INTEGER,
  DrNo VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG},
  MainID INTEGER,
  PatNo INTEGER,
  PatName VARCHAR(255),
  Sub2 VARCHAR(255),
  Date {DATETIME},
  MedKind VARCHAR(255)
) {TABLE};

CREATE TABLE Accounts (
  ID {KEY},
  Date {DATETIME},
  Date1 {DATETIME},
  Wit REAL DEFAULT 0,
  Dep REAL DEFAULT 0,
  Del REAL DEFAULT 0,
  PatID INTEGER,
  MainID INTEGER,
  AccName VARCHAR(255),
  PatName VARCHAR(255),
  Note {MEMO},
  DrNo VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG},
  DrID INTEGER,
  ClinicID INTEGER,
  No VARCHAR(255),
  verNo INTEGER,
  ClrIndx INTEGER NOT NULL DEFAULT 0,
  Flg {FLAG},
  PatNo INTEGER,
  verflg INTEGER,
  Sub2 VARCHAR(255),
  DispKind VARCHAR(255)
) {TABLE};
-- A party's rows are found by its kind and id together (the ids of the kinds overlap). The kind
-- comes first, so that a patient's "MainID=0 Or MainID Is Null" is two exact lookups.
CREATE INDEX idx_Accounts_Party ON Accounts (MainID, PatID);
CREATE INDEX idx_Accounts_Date ON Accounts (Date);

CREATE TABLE Orders (
  ID {KEY},
  OrderName VARCHAR(255),
  FullName VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG}
) {TABLE};

CREATE TABLE Mat (
  id {KEY},
  OrdID INTEGER,
  OrderName VARCHAR(255),
  MatNo VARCHAR(255),
  MatName VARCHAR(255),
  totIn REAL,
  totout REAL,
  Qnty REAL,
  unit VARCHAR(255),
  UnitPrice REAL,
  TotPrice REAL,
  Date {DATETIME},
  ExpDate {DATETIME},
  rem {MEMO},
  VerNo INTEGER,
  VerFlg INTEGER,
  DrNo VARCHAR(255),
  Posted {FLAG},
  Checked {FLAG},
  MainID INTEGER,
  PatNo INTEGER,
  PatName VARCHAR(255),
  Sub2 VARCHAR(255),
  DispKind VARCHAR(255),
  Del REAL DEFAULT 0
) {TABLE};
CREATE INDEX idx_Mat_OrdID ON Mat (OrdID);

CREATE TABLE Acc (
  ID {KEY},
  Date {DATETIME},
  AccName VARCHAR(255),
  flg {BOOL} DEFAULT 0,
  Checked {FLAG},
  PatID INTEGER,
  PatNO INTEGER,
  Dep REAL,
  Note TEXT,
  VerNo INTEGER,
  Verflg INTEGER,
  DrNo VARCHAR(255),
  Posted {FLAG}
) {TABLE};

-- Numbers the clinic hands out in one sequence that never goes back, one row per sequence (Name
-- 'verNo': the invoice numbers of Edit and Accounts). Value is the last number issued; it is read
-- and raised inside a write-locked transaction, so deleting rows never hands a number out again.
CREATE TABLE Counters (
  ID {KEY},
  Name VARCHAR(50),
  Value INTEGER NOT NULL DEFAULT 0
) {TABLE};

-- Balances of every patient, new and old apart: treatments (status 0 new, 3 old) minus received
-- money plus discounts (unposted new, posted old). Both sides are summed per patient before the
-- join, so several treatments and several payments do not multiply each other. Payments are the
-- patient's own money rows (MainID 0 or empty): a laboratory or distributor row with the same id
-- is another party's, and the clinic's own cash-book rows (PatID 0) join no patient. Every figure
-- is rounded to four decimals, the accounts' money rule, so that a balance paid in full is 0
-- ("+ 0.0" turns a rounded -0 into 0).
CREATE {VIEW} VIEW PatSumBal AS
SELECT p.PatID, p.PatNo, p.FirstName, p.LastName, p.FatherName, p.Phone, p.Fax, p.MainID,
       ROUND(COALESCE(e.sumeditnew, 0), 4) + 0.0                                AS sumeditnew,
       ROUND(COALESCE(a.sumnetnew, 0), 4) + 0.0                                 AS sumnetnew,
       ROUND(COALESCE(e.sumeditnew, 0) - COALESCE(a.sumnetnew, 0), 4) + 0.0     AS balnew,
       ROUND(COALESCE(e.sumeditold, 0), 4) + 0.0                                AS sumeditold,
       ROUND(COALESCE(a.netold, 0), 4) + 0.0                                    AS netold,
       ROUND(COALESCE(e.sumeditold, 0) - COALESCE(a.netold, 0), 4) + 0.0        AS balold,
       ROUND(COALESCE(e.sumeditnew, 0) + COALESCE(e.sumeditold, 0), 4) + 0.0    AS sumeditall,
       ROUND(COALESCE(a.sumnetnew, 0) + COALESCE(a.netold, 0), 4) + 0.0         AS netall,
       ROUND(COALESCE(e.sumeditnew, 0) + COALESCE(e.sumeditold, 0)
             - COALESCE(a.sumnetnew, 0) - COALESCE(a.netold, 0), 4) + 0.0       AS balall
FROM Patients p
LEFT JOIN (SELECT PatID,
                  SUM(CASE WHEN ClrNDX = 0 THEN COALESCE(TotalPrice, 0) ELSE 0 END) AS sumeditnew,
                  SUM(CASE WHEN ClrNDX = 3 THEN COALESCE(TotalPrice, 0) ELSE 0 END) AS sumeditold
           FROM Edit
           GROUP BY PatID) e ON e.PatID = p.PatID
LEFT JOIN (SELECT PatID,
                  SUM(CASE WHEN Posted = 0 THEN COALESCE(Dep, 0) + COALESCE(Del, 0) ELSE 0 END) AS sumnetnew,
                  SUM(CASE WHEN Posted <> 0 THEN COALESCE(Dep, 0) + COALESCE(Del, 0) ELSE 0 END) AS netold
           FROM Accounts
           WHERE MainID = 0 OR MainID IS NULL
           GROUP BY PatID) a ON a.PatID = p.PatID;
