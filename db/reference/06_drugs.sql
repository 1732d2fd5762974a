-- A starter drug list for prescriptions.
INSERT INTO MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind, VerNo, verFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, MedKind)
VALUES ('1', 'Amoxicillin', '500 mg', 'كبسولة كل 8 ساعات لمدة 7 أيام', 'مضاد حيوي', 'كبسول', 0, 0, '', 0, 0, 0, 0, '', '', 'كبسول');
INSERT INTO MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind, VerNo, verFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, MedKind)
VALUES ('2', 'Ibuprofen', '400 mg', 'حبة بعد الطعام عند الألم، 3 مرات يوميا على الأكثر', 'مسكن ومضاد التهاب', 'أقراص', 0, 0, '', 0, 0, 0, 0, '', '', 'أقراص');
INSERT INTO MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind, VerNo, verFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, MedKind)
VALUES ('3', 'Paracetamol', '500 mg', 'حبة أو حبتان كل 6 ساعات عند الألم', 'مسكن وخافض حرارة', 'أقراص', 0, 0, '', 0, 0, 0, 0, '', '', 'أقراص');
INSERT INTO MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind, VerNo, verFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, MedKind)
VALUES ('4', 'Metronidazole', '500 mg', 'حبة كل 8 ساعات لمدة 5 أيام', 'مضاد للجراثيم اللاهوائية', 'أقراص', 0, 0, '', 0, 0, 0, 0, '', '', 'أقراص');
INSERT INTO MainMed (MedNo, MedName, MedCom, MedNotes, MedDesc, DispKind, VerNo, verFlg, DrNo, Posted, Checked, MainID, PatNo, PatName, Sub2, MedKind)
VALUES ('5', 'Chlorhexidine', '0.12 %', 'مضمضة مرتين يوميا لمدة أسبوع', 'غسول فم مطهر', 'غسول', 0, 0, '', 0, 0, 0, 0, '', '', 'غسول');
