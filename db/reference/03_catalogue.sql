-- Treatment catalogue, base price list (empty sub2): one group per chart menu, named as its
-- button, plus the two menus without a button (z0, k0). Code names the chart template; the
-- formula menu n0 carries the three tooth-state items n0 (missing), n1 (permanent), n2 (milk).
-- Clr is the treatment colour (0x00BBGGRR), Hach its hatch (0-7), Posted 1 = sent to a laboratory.
-- No is the item code, VerNo the order in the menu. The clinic replaces these with its own.
-- a0: حشوات
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('a0', 101, 'a0', 150, 0, 'حشوات', 'حشوة تجميلية (كومبوزيت)', '', 1, 0, 255, 65535, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('a0', 102, 'a0', 100, 0, 'حشوات', 'حشوة أملغم', '', 2, 0, 255, 65535, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('a0', 103, 'a0', 80, 0, 'حشوات', 'حشوة زجاجية شاردية', '', 3, 0, 255, 65535, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('a0', 104, 'a0', 40, 0, 'حشوات', 'حشوة مؤقتة', '', 4, 0, 255, 65535, 255, 255, 3, '', 0, 0);
-- c0: تيجان
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('c0', 201, 'c0', 600, 0, 'تيجان', 'تاج خزفي معدني', '', 1, 0, 255, 4227327, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('c0', 202, 'c0', 900, 0, 'تيجان', 'تاج زيركون', '', 2, 0, 255, 4227327, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('c0', 203, 'c0', 400, 0, 'تيجان', 'تاج معدني', '', 3, 0, 255, 4227327, 255, 255, 1, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('c0', 204, 'c0', 100, 0, 'تيجان', 'تاج مؤقت', '', 4, 0, 255, 4227327, 255, 255, 2, '', 0, 0);
-- b0: جسور
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('b0', 301, 'b0', 600, 0, 'جسور', 'جسر خزفي معدني (للسن الواحد)', '', 1, 0, 255, 16744448, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('b0', 302, 'b0', 900, 0, 'جسور', 'جسر زيركون (للسن الواحد)', '', 2, 0, 255, 16744448, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('b0', 303, 'b1', 500, 0, 'جسور', 'جسر ملتصق', '', 3, 0, 255, 16744448, 255, 255, 1, '', 1, 0);
-- e0: جزئية
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('e0', 401, 'e0', 800, 0, 'جزئية', 'جهاز جزئي أكريلي', '', 1, 0, 255, 8388736, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('e0', 402, 'e1', 1500, 0, 'جزئية', 'جهاز جزئي معدني', '', 2, 0, 255, 8388736, 255, 255, 1, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('e0', 403, 'e9', 200, 0, 'جزئية', 'إصلاح جهاز جزئي', '', 3, 0, 255, 8388736, 255, 255, 2, '', 1, 0);
-- d0: أجهزة
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('d0', 501, 'd0', 2000, 0, 'أجهزة', 'جهاز كامل', '', 1, 0, 255, 8388863, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('d0', 502, 'd2', 1200, 0, 'أجهزة', 'جهاز فوري', '', 2, 0, 255, 8388863, 255, 255, 1, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('d0', 503, 'd3', 300, 0, 'أجهزة', 'تبطين جهاز', '', 3, 0, 255, 8388863, 255, 255, 2, '', 1, 0);
-- f0: لبية
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('f0', 601, 'f0', 300, 0, 'لبية', 'معالجة لبية قناة واحدة', '', 1, 0, 255, 16711935, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('f0', 602, 'f0', 500, 0, 'لبية', 'معالجة لبية متعددة الأقنية', '', 2, 0, 255, 16711935, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('f0', 603, 'f2', 600, 0, 'لبية', 'إعادة معالجة لبية', '', 3, 0, 255, 16711935, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('f0', 604, 'f3', 200, 0, 'لبية', 'بتر لب', '', 4, 0, 255, 16711935, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('f0', 605, 'f4', 100, 0, 'لبية', 'تغطية لب', '', 5, 0, 255, 16711935, 255, 255, 3, '', 0, 0);
-- x0: خلع
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 701, 'x0', 100, 0, 'خلع', 'قلع بسيط', '', 1, 0, 255, 0, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 702, 'x1', 100, 0, 'خلع', 'قلع سن', '', 2, 0, 255, 0, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 703, 'x2', 300, 0, 'خلع', 'قلع جراحي', '', 3, 0, 255, 0, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 704, 'x3', 500, 0, 'خلع', 'قلع ضرس عقل منطمر', '', 4, 0, 255, 0, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 705, 'x5', 50, 0, 'خلع', 'قلع سن لبني', '', 5, 0, 255, 0, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('x0', 706, 'x7', 150, 0, 'خلع', 'قلع جذر', '', 6, 0, 255, 0, 255, 255, 4, '', 0, 0);
-- s0: لثة
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 801, 's0', 150, 0, 'لثة', 'تقليح وتنظيف', '', 1, 0, 255, 8421631, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 802, 's1', 200, 0, 'لثة', 'تجريف لثوي', '', 2, 0, 255, 8421631, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 803, 's2', 250, 0, 'لثة', 'قطع لثة', '', 3, 0, 255, 8421631, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 804, 's3', 800, 0, 'لثة', 'طعم لثوي', '', 4, 0, 255, 8421631, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 805, 's4', 600, 0, 'لثة', 'جراحة شريحة لثوية', '', 5, 0, 255, 8421631, 255, 255, 4, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('s0', 806, 's6', 300, 0, 'لثة', 'تثبيت الأسنان المتحركة', '', 6, 0, 255, 8421631, 255, 255, 5, '', 0, 0);
-- i0: جراحية
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 901, 'i1', 400, 0, 'جراحية', 'استئصال ذروة', '', 1, 0, 255, 128, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 902, 'i2', 600, 0, 'جراحية', 'استئصال كيس', '', 2, 0, 255, 128, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 903, 'i3', 1200, 0, 'جراحية', 'رفع جيب فكي', '', 3, 0, 255, 128, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 904, 'i4', 900, 0, 'جراحية', 'طعم عظمي', '', 4, 0, 255, 128, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 905, 'i5', 400, 0, 'جراحية', 'كشف سن منطمر', '', 5, 0, 255, 128, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 906, 'i6', 250, 0, 'جراحية', 'تحرير لجام', '', 6, 0, 255, 128, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 907, 'i7', 100, 0, 'جراحية', 'تصريف خراج', '', 7, 0, 255, 128, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 908, 'i8', 80, 0, 'جراحية', 'خياطة جرح', '', 8, 0, 255, 128, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('i0', 909, 'i9', 300, 0, 'جراحية', 'خزعة', '', 9, 0, 255, 128, 255, 255, 4, '', 0, 0);
-- p0: وقائية
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('p0', 1001, 'p0', 100, 0, 'وقائية', 'تنظيف وتلميع', '', 1, 0, 255, 32768, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('p0', 1002, 'p1', 80, 0, 'وقائية', 'تطبيق فلورايد', '', 2, 0, 255, 32768, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('p0', 1003, 'p2', 90, 0, 'وقائية', 'سد الشقوق والوهاد', '', 3, 0, 255, 32768, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('p0', 1004, 'p3', 700, 0, 'وقائية', 'تبييض', '', 4, 0, 255, 32768, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('p0', 1005, 'p4', 250, 0, 'وقائية', 'واقي أسنان رياضي', '', 5, 0, 255, 32768, 255, 255, 3, '', 1, 0);
-- j0: اطفال
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('j0', 1101, 'j1', 150, 0, 'اطفال', 'تاج ستانلس ستيل', '', 1, 0, 255, 33023, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('j0', 1102, 'j2', 150, 0, 'اطفال', 'بتر لب سن لبني', '', 2, 0, 255, 33023, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('j0', 1103, 'j3', 300, 0, 'اطفال', 'حافظة مسافة', '', 3, 0, 255, 33023, 255, 255, 2, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('j0', 1104, 'j4', 80, 0, 'اطفال', 'حشوة سن لبني', '', 4, 0, 255, 33023, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('j0', 1105, 'j5', 50, 0, 'اطفال', 'قلع سن لبني', '', 5, 0, 255, 33023, 255, 255, 4, '', 0, 0);
-- m0: تقويم
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('m0', 1201, 'm0', 5000, 0, 'تقويم', 'تقويم ثابت', '', 1, 0, 255, 8421376, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('m0', 1202, 'm1', 1500, 0, 'تقويم', 'تقويم متحرك', '', 2, 0, 255, 8421376, 255, 255, 1, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('m0', 1203, 'm2', 400, 0, 'تقويم', 'مثبت بعد التقويم', '', 3, 0, 255, 8421376, 255, 255, 2, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('m0', 1204, 'm3', 100, 0, 'تقويم', 'مراجعة تقويم', '', 4, 0, 255, 8421376, 255, 255, 3, '', 0, 0);
-- h0: اوتاد
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('h0', 1301, 'h0', 300, 0, 'اوتاد', 'وتد وقلب مصبوب', '', 1, 0, 255, 4210816, 255, 255, 0, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('h0', 1302, 'h1', 200, 0, 'اوتاد', 'وتد ليفي', '', 2, 0, 255, 4210816, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('h0', 1303, 'h2', 150, 0, 'اوتاد', 'وتد معدني جاهز', '', 3, 0, 255, 4210816, 255, 255, 2, '', 0, 0);
-- v0: زرعات
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('v0', 1401, 'v0', 3000, 0, 'زرعات', 'زرعة سنية', '', 1, 0, 255, 12615680, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('v0', 1402, 'v1', 800, 0, 'زرعات', 'دعامة زرعة', '', 2, 0, 255, 12615680, 255, 255, 1, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('v0', 1403, 'v2', 1000, 0, 'زرعات', 'تاج على زرعة', '', 3, 0, 255, 12615680, 255, 255, 2, '', 1, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('v0', 1404, 'v7', 1500, 0, 'زرعات', 'رفع جيب مع زرعة', '', 4, 0, 255, 12615680, 255, 255, 3, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('v0', 1405, 'v8', 200, 0, 'زرعات', 'كشف زرعة', '', 5, 0, 255, 12615680, 255, 255, 4, '', 0, 0);
-- r0: تشخيص
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('r0', 1501, 'r0', 50, 0, 'تشخيص', 'فحص وتشخيص', '', 1, 0, 255, 8421504, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('r0', 1502, 'r1', 40, 0, 'تشخيص', 'صورة شعاعية ذروية', '', 2, 0, 255, 8421504, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('r0', 1503, 'r2', 150, 0, 'تشخيص', 'صورة بانورامية', '', 3, 0, 255, 8421504, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('r0', 1504, 'r3', 50, 0, 'تشخيص', 'استشارة', '', 4, 0, 255, 8421504, 255, 255, 3, '', 0, 0);
-- n0: الصيغة
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('n0', 1601, 'n0', 0, 0, 'الصيغة', 'مفقود', '', 1, 0, 255, 255, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('n0', 1602, 'n1', 0, 0, 'الصيغة', 'دائم', '', 2, 0, 255, 255, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('n0', 1603, 'n2', 0, 0, 'الصيغة', 'لبني', '', 3, 0, 255, 255, 255, 255, 0, '', 0, 0);
-- l0: أخرى
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('l0', 1701, 'l0', 0, 0, 'أخرى', 'معالجة أخرى', '', 1, 0, 255, 12632256, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('l0', 1702, 'l1', 60, 0, 'أخرى', 'معالجة حساسية', '', 2, 0, 255, 12632256, 255, 255, 1, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('l0', 1703, 'l2', 80, 0, 'أخرى', 'إزالة تاج', '', 3, 0, 255, 12632256, 255, 255, 2, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('l0', 1704, 'l3', 60, 0, 'أخرى', 'إلصاق تاج', '', 4, 0, 255, 12632256, 255, 255, 3, '', 0, 0);
-- y0: الصور
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('y0', 1801, 'y0', 0, 0, 'الصور', 'صورة فموية', '', 1, 0, 255, 16776960, 255, 255, 0, '', 0, 0);
-- z0: متفرقات
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('z0', 1901, 'z0', 0, 0, 'متفرقات', 'خدمة متفرقة', '', 1, 0, 255, 10526880, 255, 255, 0, '', 0, 0);
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('z0', 1902, 'z1', 0, 0, 'متفرقات', 'خدمة متفرقة ثانية', '', 2, 0, 255, 10526880, 255, 255, 1, '', 0, 0);
-- k0: خدمات عامة
INSERT INTO MainEdit (MnuCode, No, Code, Price, Units, Main, sub1, sub2, VerNo, VerFlg, Color, Clr, TFclr, THclr, Hach, DrNo, Posted, Checked) VALUES ('k0', 2001, 'l0', 0, 0, 'خدمات عامة', 'خدمة عامة', '', 1, 0, 255, 6316128, 255, 255, 0, '', 0, 0);
