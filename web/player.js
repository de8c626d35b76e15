/* The conversation player: the course of play over the components. A
   comment with its responses, "Continue..." into a following comment, the
   Coaching Tip, conclusions with Restart, dead ends and the transcript. */
(function () {
  'use strict';
  var O = window.Orvandel;
  var T = O.texts;

  function orSubstitute(text) { return text ? text : T.noText; }

  function Player(host, model) {
    this.model = model;
    this.transcript = '';
    this.current = 0;
    this.screen = 'nothing';
    this.entries = [];
    this.build(host);
  }

  Player.prototype.build = function (host) {
    var self = this;
    var main = O.el('main', { 'class': 'vx-player' });
    var heading = O.el('h1', { 'class': 'vx-title' }, this.model.name || 'Conversation');
    if (this.model.name) document.title = this.model.name;
    main.appendChild(heading);

    var layout = O.el('div', { 'class': 'vx-layout' });
    this.panel = O.Panel();
    layout.appendChild(this.panel.element);

    var side = O.el('div', { 'class': 'vx-side' });
    var commentBox = O.LineBorder('vx-comment');
    var commentLabel = O.Label('Character Comment:', null, 'h2');
    commentBox.setAttribute('aria-labelledby', commentLabel.id);
    this.comment = O.TextArea('The Character Comment.');
    this.adviceButton = O.Button('Get Advice', function () { self.getAdvice(); });
    commentBox.appendChild(commentLabel);
    commentBox.appendChild(this.comment.element);
    commentBox.appendChild(this.adviceButton.element);

    var responseBox = O.LineBorder('vx-responses');
    var responseLabel = O.Label('Learner Response:', null, 'h2');
    responseBox.setAttribute('aria-labelledby', responseLabel.id);
    this.list = O.ListBox(responseLabel.id,
      function (index) { self.selectEntry(index); },
      function (index) { self.selectEntry(index); self.sayIt(); });
    this.sayButton = O.Button('Say It', function () { self.sayIt(); }, 'vx-say');
    this.transcriptButton = O.Button('View Transcript', function () { self.viewTranscript(); });
    var row = O.el('div', { 'class': 'vx-buttons' });
    row.appendChild(this.sayButton.element);
    row.appendChild(this.transcriptButton.element);
    responseBox.appendChild(responseLabel);
    responseBox.appendChild(this.list.element);
    responseBox.appendChild(row);

    side.appendChild(commentBox);
    side.appendChild(responseBox);
    layout.appendChild(side);
    main.appendChild(layout);

    // Each new comment is announced, whatever has the focus.
    this.live = O.el('div', { 'class': 'vx-visually-hidden', 'aria-live': 'polite', 'aria-atomic': 'true' });
    host.appendChild(main);
    host.appendChild(this.live);
    this.dialog = O.Dialog(host, [main]);
  };

  // ---- What the model says ----------------------------------------------------

  Player.prototype.speaker = function (agentID) {
    var a = agentID ? this.model.agents[agentID] : null;
    return {
      name: a ? a.name : T.noCharacter,
      picture: a && a.characterID !== 0 ? a.characterID : O.noPictureCharacter,
      known: !!a
    };
  };
  Player.prototype.spoken = function (agentID, text) {
    return this.speaker(agentID).name + ': ' + orSubstitute(text);
  };
  Player.prototype.tipOf = function (c) {
    return c && c.tipId ? this.model.tips[c.tipId] || null : null;
  };
  Player.prototype.addToTranscript = function (entry) {
    this.transcript = this.transcript === '' ? entry : this.transcript + T.entrySeparator + entry;
  };
  Player.prototype.announce = function (text) {
    this.live.textContent = O.displayText(text);
  };

  // ---- Screens --------------------------------------------------------------

  Player.prototype.setControls = function (on) {
    this.comment.setDisabled(!on);
    this.list.setEnabled(on);
    this.transcriptButton.setEnabled(on);
  };

  Player.prototype.start = function () { this.showStart(); };

  Player.prototype.showStart = function () {
    var self = this;
    var root = this.model.comments[this.model.rootId];
    if (!root) { this.showNothing(); return; }
    this.current = root.id;
    if (!this.model.intro) { this.show(root.id); return; }
    this.screen = 'introduction';
    this.setControls(false);
    this.sayButton.setEnabled(false);
    this.adviceButton.setEnabled(false);
    this.announce('Introduction');
    this.dialog.open({
      title: 'Introduction', text: this.model.intro, textName: 'The Introduction Text', button: 'Start',
      onPress: function () { self.dialog.close(); self.setControls(true); self.show(self.current); self.focusResponses(); }
    });
  };

  Player.prototype.showNothing = function () {
    this.current = 0;
    this.screen = 'nothing';
    this.panel.show(O.noPictureCharacter, '');
    this.comment.setText(T.endOfConversation);
    this.announce(T.endOfConversation);
    this.list.setEntries([]);
    this.sayButton.setEnabled(false);
    this.adviceButton.setEnabled(false);
    this.transcriptButton.setEnabled(false);
  };

  Player.prototype.show = function (id) {
    this.current = id;
    if (this.model.comments[id].conclusion) this.showConclusion();
    else this.showComment();
  };

  Player.prototype.showComment = function () {
    var m = this.model;
    var c = m.comments[this.current];
    var who = this.speaker(c.agentID);
    this.screen = 'comment';
    var line = this.spoken(c.agentID, c.text);
    this.panel.show(who.picture, who.name);
    this.comment.setText(line);
    this.addToTranscript(line);
    this.announce(line);
    this.adviceButton.setEnabled(!!this.tipOf(c));
    this.disarm();
    if (c.continues) {
      this.entries = [{ text: T.continueEntry, id: 0 }];
      this.sayButton.setCaption('Continue');
    } else {
      this.entries = c.responses.map(function (rid) {
        var r = m.responses[rid];
        return { text: orSubstitute(r ? r.text : ''), id: rid };
      });
      this.sayButton.setCaption('Say It');
    }
    this.list.setEntries(this.entries.map(function (e) { return e.text; }));
    if (c.continues) this.list.select(0);
  };

  Player.prototype.showConclusion = function () {
    var self = this;
    var c = this.model.comments[this.current];
    var who = this.speaker(c.agentID);
    this.screen = 'conclusion';
    this.entries = [];
    this.list.setEntries([]);
    this.disarm();
    this.adviceButton.setEnabled(false);
    this.panel.show(who.picture, who.name);
    var line = this.spoken(c.agentID, c.text);
    this.announce('Conclusion. ' + line);
    this.setControls(false);
    this.dialog.open({
      title: 'Conclusion', text: line, button: 'Restart',
      pictureUrl: O.portraitUrl(who.picture), pictureAlt: 'Picture of ' + who.name,
      onPress: function () { self.dialog.close(); self.setControls(true); self.showStart(); self.focusResponses(); }
    });
  };

  Player.prototype.showDeadEnd = function () {
    this.screen = 'deadEnd';
    this.entries = [];
    this.list.setEntries([]);
    this.panel.show(O.noPictureCharacter, '');
    this.comment.setText(T.endOfConversation);
    this.addToTranscript(T.endOfConversation);
    this.announce(T.endOfConversation);
  };

  // ---- The learner's steps --------------------------------------------------

  Player.prototype.disarm = function () {
    this.sayButton.setArmed(false);
    this.sayButton.setEnabled(false);
  };

  Player.prototype.selectEntry = function (index) {
    if (this.screen !== 'comment' || index < 0 || index >= this.entries.length) return;
    this.sayButton.setEnabled(true);
    this.sayButton.setArmed(true);
  };

  Player.prototype.sayIt = function () {
    var index = this.list.selected();
    if (this.screen !== 'comment' || index < 0 || !this.sayButton.armed()) return;
    var c = this.model.comments[this.current];
    var next = 0;
    this.disarm();
    if (c.continues) {
      next = c.next;
    } else {
      var r = this.model.responses[this.entries[index].id];
      this.addToTranscript(T.youPrefix + orSubstitute(r ? r.text : ''));
      next = r ? r.next : 0;
    }
    if (next && this.model.comments[next]) this.show(next);
    else this.showDeadEnd();
    this.focusResponses();
  };

  // The keyboard goes on where play goes on; never left on a closed dialog.
  Player.prototype.focusResponses = function () {
    if (!this.dialog.isOpen() && (this.screen === 'comment' || this.screen === 'deadEnd')) this.list.focus();
  };

  Player.prototype.getAdvice = function () {
    var self = this;
    var c = this.model.comments[this.current];
    var tip = this.tipOf(c);
    if (!tip || this.dialog.isOpen()) return;
    var wasArmed = this.sayButton.armed();
    var who = this.speaker(tip.agentID);
    var line = this.spoken(tip.agentID, tip.text);
    this.announce('Coaching Tip. ' + line);
    this.dialog.open({
      title: 'Coaching Tip', text: line, textName: 'The Coaching Tip Text', button: 'Resume',
      pictureUrl: O.portraitUrl(who.picture), pictureAlt: 'Picture of ' + who.name,
      onPress: function () {
        self.dialog.close();
        if (wasArmed) self.sayButton.setEnabled(true);
        self.adviceButton.focus();
      }
    });
  };

  Player.prototype.viewTranscript = function () {
    var self = this;
    var opener = document.activeElement;
    this.dialog.open({
      title: 'Transcript', text: this.transcript, textName: 'Transcript', button: 'Close',
      onPress: function () { self.dialog.close(); if (opener && opener.focus) opener.focus(); }
    });
    this.dialog.scrollToEnd();
  };

  O.Player = Player;
}());
