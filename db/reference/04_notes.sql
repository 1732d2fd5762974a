-- Detail lines offered as notes for a placed treatment, per menu code (clr 0x00BBGGRR, hach 0-7).
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('a0', 'حشوات', '', 'سطح إطباقي', 1, 0, 65535, 0, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('a0', 'حشوات', '', 'سطح أنسي', 2, 0, 65535, 1, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('a0', 'حشوات', '', 'سطح وحشي', 3, 0, 65535, 2, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('a0', 'حشوات', '', 'حشوة عميقة مع قاعدة', 4, 0, 12632256, 3, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('c0', 'تيجان', '', 'اللون A1', 1, 0, 16777215, 0, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('c0', 'تيجان', '', 'اللون A2', 2, 0, 14745599, 0, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('c0', 'تيجان', '', 'اللون A3', 3, 0, 12648447, 0, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('c0', 'تيجان', '', 'بحاجة إلى تحضير جديد', 4, 0, 255, 4, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('f0', 'لبية', '', 'خراج ذروي', 1, 0, 255, 5, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('f0', 'لبية', '', 'قناة إضافية', 2, 0, 16711935, 6, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('f0', 'لبية', '', 'مع ضماد دوائي', 3, 0, 8421504, 7, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('x0', 'خلع', '', 'نزف بعد القلع', 1, 0, 255, 0, '', 0, 0);
INSERT INTO SubEdit (code, MainEditName, SubEditName, Notes, verno, verflg, clr, hach, DrNo, Posted, Checked) VALUES ('x0', 'خلع', '', 'مع مضاد حيوي', 2, 0, 32768, 1, '', 0, 0);
