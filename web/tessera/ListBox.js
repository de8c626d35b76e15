/* List box: the single-selection list of the learner's responses. One tab
   stop; the arrow keys, Home and End move the selection, Enter says the
   selected entry, a click selects it. */
(function () {
  'use strict';
  var O = window.Orvandel;
  O.ListBox = function (labelledBy, onSelect, onActivate) {
    var list = O.el('ul', { role: 'listbox', 'class': 'vx-listbox', tabindex: '0', 'aria-labelledby': labelledBy });
    var items = [];
    var selected = -1;
    var enabled = true;

    function select(index, fromUser) {
      if (index < 0 || index >= items.length) return;
      if (selected >= 0 && items[selected]) items[selected].setAttribute('aria-selected', 'false');
      selected = index;
      items[index].setAttribute('aria-selected', 'true');
      list.setAttribute('aria-activedescendant', items[index].id);
      items[index].scrollIntoView({ block: 'nearest' });
      onSelect(index, fromUser);
    }

    list.addEventListener('keydown', function (ev) {
      if (!enabled || items.length === 0) return;
      var next = selected;
      if (ev.key === 'ArrowDown') next = Math.min(items.length - 1, selected + 1);
      else if (ev.key === 'ArrowUp') next = Math.max(0, selected < 0 ? 0 : selected - 1);
      else if (ev.key === 'Home') next = 0;
      else if (ev.key === 'End') next = items.length - 1;
      else if (ev.key === 'Enter' || ev.key === ' ') {
        ev.preventDefault();
        if (selected < 0) select(0, true);
        else onActivate(selected);
        return;
      } else return;
      ev.preventDefault();
      select(next, true);
    });
    list.addEventListener('click', function (ev) {
      if (!enabled) return;
      var li = ev.target.closest('[role="option"]');
      if (li) select(items.indexOf(li), true);
    });

    return {
      element: list,
      setEntries: function (texts) {
        list.textContent = '';
        list.removeAttribute('aria-activedescendant');
        selected = -1;
        items = texts.map(function (t) {
          var shown = O.displayText(t);
          var li = O.el('li', { role: 'option', id: O.newId('response'), 'aria-selected': 'false', title: shown }, shown);
          list.appendChild(li);
          return li;
        });
      },
      select: function (index) { select(index, false); },
      selected: function () { return selected; },
      setEnabled: function (on) {
        enabled = !!on;
        list.setAttribute('aria-disabled', on ? 'false' : 'true');
        list.classList.toggle('vx-disabled', !on);
      },
      focus: function () { list.focus(); }
    };
  };
}());
