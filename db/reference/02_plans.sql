-- Age templates of the dental chart: the tooth states a new chart starts with.
-- A value p (11-48) is a permanent tooth, p + 40 a milk tooth at that place, 0 a missing tooth.
-- Age ranges include both ends and do not overlap; the chart counts ages 0 and 1 as 18.
-- 2 to 5 years: the twenty milk teeth.
INSERT INTO Plans (ID, Dent11, Dent12, Dent13, Dent14, Dent15, Dent16, Dent17, Dent18, Dent21, Dent22, Dent23, Dent24, Dent25, Dent26, Dent27, Dent28, Dent31, Dent32, Dent33, Dent34, Dent35, Dent36, Dent37, Dent38, Dent41, Dent42, Dent43, Dent44, Dent45, Dent46, Dent47, Dent48, FromAge, ToAge)
VALUES (1, 51, 52, 53, 54, 55, 0, 0, 0, 61, 62, 63, 64, 65, 0, 0, 0, 71, 72, 73, 74, 75, 0, 0, 0, 81, 82, 83, 84, 85, 0, 0, 0, 2, 5);
-- 6 to 11 years: mixed dentition, permanent incisors and first molars beside milk canines and molars.
INSERT INTO Plans (ID, Dent11, Dent12, Dent13, Dent14, Dent15, Dent16, Dent17, Dent18, Dent21, Dent22, Dent23, Dent24, Dent25, Dent26, Dent27, Dent28, Dent31, Dent32, Dent33, Dent34, Dent35, Dent36, Dent37, Dent38, Dent41, Dent42, Dent43, Dent44, Dent45, Dent46, Dent47, Dent48, FromAge, ToAge)
VALUES (2, 11, 12, 53, 54, 55, 16, 0, 0, 21, 22, 63, 64, 65, 26, 0, 0, 31, 32, 73, 74, 75, 36, 0, 0, 41, 42, 83, 84, 85, 46, 0, 0, 6, 11);
-- 12 to 17 years: permanent teeth without the wisdom teeth.
INSERT INTO Plans (ID, Dent11, Dent12, Dent13, Dent14, Dent15, Dent16, Dent17, Dent18, Dent21, Dent22, Dent23, Dent24, Dent25, Dent26, Dent27, Dent28, Dent31, Dent32, Dent33, Dent34, Dent35, Dent36, Dent37, Dent38, Dent41, Dent42, Dent43, Dent44, Dent45, Dent46, Dent47, Dent48, FromAge, ToAge)
VALUES (3, 11, 12, 13, 14, 15, 16, 17, 0, 21, 22, 23, 24, 25, 26, 27, 0, 31, 32, 33, 34, 35, 36, 37, 0, 41, 42, 43, 44, 45, 46, 47, 0, 12, 17);
-- 18 years and over: all thirty-two permanent teeth.
INSERT INTO Plans (ID, Dent11, Dent12, Dent13, Dent14, Dent15, Dent16, Dent17, Dent18, Dent21, Dent22, Dent23, Dent24, Dent25, Dent26, Dent27, Dent28, Dent31, Dent32, Dent33, Dent34, Dent35, Dent36, Dent37, Dent38, Dent41, Dent42, Dent43, Dent44, Dent45, Dent46, Dent47, Dent48, FromAge, ToAge)
VALUES (4, 11, 12, 13, 14, 15, 16, 17, 18, 21, 22, 23, 24, 25, 26, 27, 28, 31, 32, 33, 34, 35, 36, 37, 38, 41, 42, 43, 44, 45, 46, 47, 48, 18, 200);
