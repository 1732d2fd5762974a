-- The clinic: its header row for reports, the first clinic (id 1, a column of the appointment
-- book; patient appointments are booked on it), and the laboratory 33 that works go to when a
-- treatment has no laboratory price row.
INSERT INTO TableSchool (SchoolName, SchoolManager, Address, City, Phone, Mobile, Email, Facebook, RaidName, SchoolLogo)
VALUES ('عيادة الأسنان', '', '', '', '', '', '', '', 'جنيه-جنيهان-جنيهات-قرش-قرشان-قروش', '');
INSERT INTO Clinic (ID, ClinicName, ISDefoalt) VALUES (1, 'العيادة 1', 1);
INSERT INTO Labs (ID, LabName, FullName, Address, Phone, Mobile, Checked, Posted, ClinicID, DrID)
VALUES (33, 'مخبر غير محدد', 'مخبر غير محدد', '', '', '', 0, 0, 1, 0);
