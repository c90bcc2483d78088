#!/usr/bin/python3
# Writes templates/pko.rtf and templates/rko.rtf, the cash receipt order (form KO-1, with its
# tear-off receipt) and the cash disbursement order (form KO-2), in the layout of the unified
# forms. The program fills their "#...#" placeholders (ui/windows/uCashOrders.cpp). Run it
# after changing a layout here: python3 scripts/make-cash-order-templates.py
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'templates')


def enc(text):
    out = []
    for ch in text:
        if ch in '\\{}':
            out.append('\\' + ch)
        elif ord(ch) < 128:
            out.append(ch)
        else:
            out.append("\\'%02x" % ch.encode('cp1251')[0])
    return ''.join(out)


def para(text, align='l', size=16, bold=False, underline=False, last=True):
    """A paragraph of a cell: its text (lines split by |) in one formatting."""
    body = '\\line '.join(enc(t) for t in text.split('|'))
    if bold:
        body = '{\\b ' + body + '}'
    if underline:
        body = '{\\ul ' + body + '}'
    return '\\pard\\plain\\intbl\\q%s\\sb0\\sa0\\f0\\fs%d %s' % (align, size, body)


class Cell:
    def __init__(self, right, paras=(), borders='', vmerge=''):
        self.right = right
        self.paras = list(paras)
        self.borders = borders  # letters of the ruled sides: t l b r, "d" before a side: dashed
        self.vmerge = vmerge    # 'first' or 'next'


def border_words(spec):
    words = ''
    dashed = False
    for ch in spec:
        if ch == 'd':
            dashed = True
            continue
        words += '\\clbrdr%s%s\\brdrw10' % (ch, '\\brdrdash' if dashed else '\\brdrs')
        dashed = False
    return words


def row(cells, height=0):
    out = ['\\trowd\\trgaph40\\trleft0\\trpaddl40\\trpaddr40\\trpaddfl3\\trpaddfr3']
    if height:
        out.append('\\trrh%d' % height)
    defs = ''
    for c in cells:
        defs += '\\clvertalb'
        if c.vmerge == 'first':
            defs += '\\clvmgf'
        elif c.vmerge == 'next':
            defs += '\\clvmrg'
        defs += border_words(c.borders) + '\\cellx%d' % c.right
    out[0] += defs
    for c in cells:
        ps = c.paras or [para('')]
        for p in ps[:-1]:
            out.append(p + '\\par')
        out.append(ps[-1] + '\\cell')
    out.append('\\row')
    return '\n'.join(out)


def document(title, rows):
    head = ('{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049\n'
            '{\\fonttbl{\\f0\\fswiss\\fcharset204\\fprq2 Arial;}{\\f1\\froman\\fcharset204\\fprq2 Times New Roman;}}\n'
            '{\\colortbl;\\red0\\green0\\blue0;}\n'
            '{\\info{\\title %s}}\n'
            '\\paperw11906\\paperh16838\\margl851\\margr567\\margt567\\margb567\n'
            '\\widowctrl\\ftnbj\\sectd\\pgwsxn11906\\pghsxn16838\\marglsxn851\\margrsxn567'
            '\\margtsxn567\\margbsxn567\n' % enc(title))
    return head + '\n'.join(rows) + '\n\\pard\\plain\\f0\\fs4 \\par\n}\n'


SMALL = 12  # captions under the lines
TEXT = 16


def caption(right, text, left_border=''):
    return Cell(right, [para(text, 'c', SMALL)], left_border)


def line(right, text='', size=TEXT, bold=False, align='l', borders='b'):
    return Cell(right, [para(text, align, size, bold)], borders)


def pko():
    L = 7100          # the order's part ends here; the tear-off receipt follows
    R = 10488         # the right edge of the text
    cut = 'dl'        # the receipt's cell: a dashed line to cut along on its left

    def receipt(*paras, borders=cut):
        return Cell(R, list(paras), borders)

    rows = [
        row([Cell(L, [para('Унифицированная форма № КО-1|Утверждена постановлением Госкомстата '
                           'России от 18.08.98 г. № 88', 'r', 12)]),
             receipt(para('#MainName#', 'c', 14, bold=True))]),
        row([Cell(6000), Cell(L, [para('Код', 'c', 14)], 'tlbr'),
             receipt(para('организация', 'c', SMALL))]),
        row([Cell(6000, [para('Форма по ОКУД', 'r', 14)]), Cell(L, [para('0310001', 'c', 14)], 'tlbr'),
             receipt(para('КВИТАНЦИЯ', 'c', 20, bold=True))]),
        row([line(5000, '#MainName#', bold=True), Cell(6000, [para('по ОКПО', 'r', 14)]),
             Cell(L, [para('#MainOKPO#', 'c', 14)], 'tlbr'),
             receipt(para('к приходному кассовому ордеру № #nomer#', 'c', 14))]),
        row([caption(5000, 'организация'), Cell(6000), Cell(L, [], 'tlbr'),
             receipt(para('от #dataLong#', 'c', 14))]),
        row([line(5000), Cell(L), receipt()]),
        row([caption(5000, 'структурное подразделение'), Cell(L), receipt()]),
        row([Cell(3900), Cell(5500, [para('Номер документа', 'c', 12)], 'tlbr'),
             Cell(L, [para('Дата составления', 'c', 12)], 'tlbr'),
             receipt(para('Принято от', 'l', 14))]),
        row([Cell(3900, [para('ПРИХОДНЫЙ КАССОВЫЙ ОРДЕР', 'r', 20, bold=True)]),
             Cell(5500, [para('#nomer#', 'c', 16, bold=True)], 'tlbr'),
             Cell(L, [para('#data#', 'c', 16, bold=True)], 'tlbr'),
             receipt(para('#ClientName#', 'l', 14, underline=True))]),
        row([Cell(L), receipt()], 120),
        row([Cell(800, [para('Дебет', 'c', 12)], 'tlbr', 'first'),
             Cell(3900, [para('Кредит', 'c', 12)], 'tlbr'),
             Cell(5300, [para('Сумма, руб. коп.', 'c', 12)], 'tlbr', 'first'),
             Cell(6300, [para('Код целевого назначения', 'c', 12)], 'tlbr', 'first'),
             Cell(L, [], 'tlbr', 'first'),
             receipt(para('Основание:', 'l', 14))]),
        row([Cell(800, [], 'tlbr', 'next'),
             Cell(1800, [para('код структурного подразделения', 'c', 11)], 'tlbr'),
             Cell(2850, [para('корреспон- дирующий счет, субсчет', 'c', 11)], 'tlbr'),
             Cell(3900, [para('код аналити- ческого учета', 'c', 11)], 'tlbr'),
             Cell(5300, [], 'tlbr', 'next'), Cell(6300, [], 'tlbr', 'next'), Cell(L, [], 'tlbr', 'next'),
             receipt(para('#osnovanie#', 'l', 14, underline=True))]),
        row([Cell(800, [para('50', 'c')], 'tlbr'), Cell(1800, [], 'tlbr'),
             Cell(2850, [para('#schet#', 'c')], 'tlbr'), Cell(3900, [], 'tlbr'),
             Cell(5300, [para('#summa#', 'c', bold=True)], 'tlbr'), Cell(6300, [], 'tlbr'),
             Cell(L, [], 'tlbr'),
             receipt(para('Сумма #summa# руб. коп.', 'l', 14, bold=True))]),
        row([Cell(L), receipt(para('#summaP#', 'l', 14, underline=True))], 120),
        row([Cell(1700, [para('Принято от', 'l', TEXT)]), line(L, '#ClientName#'),
             receipt(para('', 'c', SMALL))]),
        row([Cell(1700, [para('Основание:', 'l', TEXT)]), line(L, '#osnovanie#'),
             receipt(para('В том числе #NDS#', 'l', 14))]),
        row([Cell(1700, [para('Сумма', 'l', TEXT)]), line(L, '#summaP#', bold=True),
             receipt(para('#dataLong#', 'l', 14))]),
        row([Cell(1700), caption(L, 'прописью'), receipt(para('М. П. (штампа)', 'l', 12))]),
        row([Cell(1700, [para('В том числе', 'l', TEXT)]), line(L, '#NDS#'), receipt()]),
        row([Cell(1700, [para('Приложение', 'l', TEXT)]), line(L, ''),
             receipt(para('Главный бухгалтер', 'l', 14))]),
        row([Cell(L), receipt(para('_____________  #MainBuh#', 'l', 14))], 200),
        row([Cell(2300, [para('Главный бухгалтер', 'l', TEXT, bold=True)]), line(3900),
             Cell(4100), line(L, '#MainBuh#'),
             receipt(para('подпись        расшифровка подписи', 'l', SMALL))]),
        row([Cell(2300), caption(3900, 'подпись'), Cell(4100), caption(L, 'расшифровка подписи'),
             receipt(para('Кассир', 'l', 14))]),
        row([Cell(2300, [para('Получил кассир', 'l', TEXT, bold=True)]), line(3900), Cell(4100),
             line(L, '#Cashier#'),
             receipt(para('_____________  #Cashier#', 'l', 14))]),
        row([Cell(2300), caption(3900, 'подпись'), Cell(4100), caption(L, 'расшифровка подписи'),
             receipt(para('подпись        расшифровка подписи', 'l', SMALL))]),
    ]
    return document('Приходный кассовый ордер', rows)


def rko():
    R = 10488
    rows = [
        row([Cell(R, [para('Унифицированная форма № КО-2|Утверждена постановлением Госкомстата '
                           'России от 18.08.98 г. № 88', 'r', 12)])]),
        row([Cell(8900), Cell(R, [para('Код', 'c', 14)], 'tlbr')]),
        row([Cell(8900, [para('Форма по ОКУД', 'r', 14)]), Cell(R, [para('0310002', 'c', 14)], 'tlbr')]),
        row([line(7600, '#MainName#', bold=True), Cell(8900, [para('по ОКПО', 'r', 14)]),
             Cell(R, [para('#MainOKPO#', 'c', 14)], 'tlbr')]),
        row([caption(7600, 'организация'), Cell(8900), Cell(R, [], 'tlbr')]),
        row([line(7600), Cell(R)]),
        row([caption(7600, 'структурное подразделение'), Cell(R)]),
        row([Cell(5600), Cell(7300, [para('Номер документа', 'c', 12)], 'tlbr'),
             Cell(9000, [para('Дата составления', 'c', 12)], 'tlbr'), Cell(R)]),
        row([Cell(5600, [para('РАСХОДНЫЙ КАССОВЫЙ ОРДЕР', 'r', 20, bold=True)]),
             Cell(7300, [para('#nomer#', 'c', 16, bold=True)], 'tlbr'),
             Cell(9000, [para('#data#', 'c', 16, bold=True)], 'tlbr'), Cell(R)]),
        row([Cell(R)], 120),
        row([Cell(4600, [para('Дебет', 'c', 12)], 'tlbr'),
             Cell(5700, [para('Кредит', 'c', 12)], 'tlbr', 'first'),
             Cell(7600, [para('Сумма, руб. коп.', 'c', 12)], 'tlbr', 'first'),
             Cell(9000, [para('Код целевого назначения', 'c', 12)], 'tlbr', 'first'),
             Cell(R, [], 'tlbr', 'first')]),
        row([Cell(1500, [para('код структурного подразделения', 'c', 11)], 'tlbr'),
             Cell(3050, [para('корреспондирующий счет, субсчет', 'c', 11)], 'tlbr'),
             Cell(4600, [para('код аналитического учета', 'c', 11)], 'tlbr'),
             Cell(5700, [], 'tlbr', 'next'), Cell(7600, [], 'tlbr', 'next'), Cell(9000, [], 'tlbr', 'next'),
             Cell(R, [], 'tlbr', 'next')]),
        row([Cell(1500, [], 'tlbr'), Cell(3050, [para('#schet#', 'c')], 'tlbr'), Cell(4600, [], 'tlbr'),
             Cell(5700, [para('50', 'c')], 'tlbr'), Cell(7600, [para('#summa#', 'c', bold=True)], 'tlbr'),
             Cell(9000, [], 'tlbr'), Cell(R, [], 'tlbr')]),
        row([Cell(R)], 120),
        row([Cell(1700, [para('Выдать', 'l', TEXT)]), line(R, '#ClientName#')]),
        row([Cell(1700), caption(R, 'фамилия, имя, отчество')]),
        row([Cell(1700, [para('Основание:', 'l', TEXT)]), line(R, '#osnovanie#')]),
        row([Cell(1700, [para('Сумма', 'l', TEXT)]), line(R, '#summaP#', bold=True)]),
        row([Cell(1700), caption(R, 'прописью')]),
        row([Cell(1700, [para('Приложение', 'l', TEXT)]), line(R, '')]),
        row([Cell(R)], 120),
        row([Cell(2700, [para('Руководитель организации', 'l', TEXT, bold=True)]), line(4900, '#MainChiefPost#'),
             Cell(5100), line(6900), Cell(7100), line(R, '#MainChief#')]),
        row([Cell(2700), caption(4900, 'должность'), Cell(5100), caption(6900, 'подпись'), Cell(7100),
             caption(R, 'расшифровка подписи')]),
        row([Cell(2700, [para('Главный бухгалтер', 'l', TEXT, bold=True)]), line(6900), Cell(7100),
             line(R, '#MainBuh#')]),
        row([Cell(2700), caption(6900, 'подпись'), Cell(7100), caption(R, 'расшифровка подписи')]),
        row([Cell(1700, [para('Получил', 'l', TEXT)]), line(R, '#summaP#')]),
        row([Cell(1700), caption(R, 'сумма прописью')]),
        row([line(4400, '#dataLong#'), Cell(6600, [para('Подпись', 'r', TEXT)]), line(R)]),
        row([Cell(R)], 120),
        row([Cell(500, [para('По', 'l', TEXT)]), line(R, '')]),
        row([Cell(500), caption(R, 'наименование, номер, дата и место выдачи документа, удостоверяющего '
                                   'личность получателя')]),
        row([Cell(R)], 120),
        row([Cell(2700, [para('Выдал кассир', 'l', TEXT, bold=True)]), line(6900), Cell(7100),
             line(R, '#Cashier#')]),
        row([Cell(2700), caption(6900, 'подпись'), Cell(7100), caption(R, 'расшифровка подписи')]),
    ]
    return document('Расходный кассовый ордер', rows)


for name, text in (('pko.rtf', pko()), ('rko.rtf', rko())):
    with open(os.path.join(OUT, name), 'w', encoding='ascii', newline='\r\n') as f:
        f.write(text)
